// Fuzz target: the bundle information file reader (InfoDictionary::fromJson).
//
// Besides not crashing, it checks that a JSON object is accepted and anything else refused, and
// that every member reads back as its kind: a text as that text, an array as the list of its
// texts, anything else as neither.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_check.hpp"
#include "zentavo/platform/info_dictionary.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zentavo::fuzz::require;
  const std::string_view text = zentavo::fuzz::textOf(data, size);

  const std::optional<zentavo::platform::InfoDictionary> info =
      zentavo::platform::InfoDictionary::fromJson(text);
  const nlohmann::json expected = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  require(info.has_value() == expected.is_object(), "exactly the JSON objects are accepted");
  if (!info)
    return 0;

  for (const auto& [key, value] : expected.items()) {
    require(info->contains(key), "every member is kept");
    const std::optional<std::string> asText = info->stringValue(key);
    const std::optional<std::vector<std::string>> asList = info->stringList(key);
    if (value.is_string()) {
      require(asText == value.get<std::string>() && !asList, "a text member reads as its text");
    } else if (value.is_array()) {
      std::vector<std::string> texts;
      for (const auto& element : value) {
        if (element.is_string())
          texts.push_back(element.get<std::string>());
      }
      require(asList == texts && !asText, "an array member reads as the list of its texts");
    } else {
      require(!asText && !asList, "any other member reads as neither a text nor a list");
    }
  }
  return 0;
}
