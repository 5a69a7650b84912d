// Fuzz target: the reader of the "LastUpdateKey" record (AppInfo::LastUpdate::decode).
//
// Besides not crashing, it checks that a record that was read can be written again, and that what
// is written reads back as the same record with the same timestamp.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "device/app_info.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using LastUpdate = zentavo::sdk::AppInfo::LastUpdate;
  using zentavo::fuzz::require;

  const std::optional<LastUpdate> record = LastUpdate::decode({data, data + size});
  if (!record)
    return 0;
  const auto written = record->encode();
  require(written.has_value(), "a record that was read can be written");
  const std::optional<LastUpdate> reread = LastUpdate::decode(*written);
  require(reread.has_value() && *reread == *record && reread->timestamp == record->timestamp,
          "a record written and read back is the same record");
  return 0;
}
