// Fuzz target: the user-defaults file reader (parseDefaultsFile and decodeDefaultsValue), which
// reads "defaults.json" from the application's data folder.
//
// Besides not crashing, it checks that the file always reads as an object, and that every value
// read is written and read back as the same value.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_check.hpp"
#include "user_defaults_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentavo::platform::detail;
  using zentavo::fuzz::require;

  const nlohmann::json store = parseDefaultsFile(zentavo::fuzz::textOf(data, size));
  require(store.is_object(), "the file reads as an object");
  for (const auto& [key, entry] : store.items()) {
    const auto value = decodeDefaultsValue(entry);
    if (!value)
      continue;
    const auto reread = decodeDefaultsValue(encodeDefaultsValue(*value));
    require(reread == value, "a value written and read back is the same value");
  }
  return 0;
}
