// Fuzz target: the desktop entry reader (parseDesktopEntry), which reads any ".desktop" file found
// in the data folders.
//
// Besides not crashing, it checks that every MIME type read is lower case, and that an entry opens
// a scheme exactly when it is an application, is not hidden and lists that scheme's handler type.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop_entry.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zentavo::fuzz::require;
  const auto entry =
      zentavo::platform::detail::parseDesktopEntry(zentavo::fuzz::textOf(data, size));

  constexpr std::string_view kHandler = "x-scheme-handler/";
  for (const auto& type : entry.mimeTypes) {
    require(!type.empty(), "no MIME type is empty");
    require(std::none_of(type.begin(), type.end(), [](char c) { return c >= 'A' && c <= 'Z'; }),
            "every MIME type is lower case");
    if (type.starts_with(kHandler) && type.size() > kHandler.size()) {
      const std::string scheme = type.substr(kHandler.size());
      require(entry.handlesScheme(scheme) == (entry.application && !entry.hidden),
              "a listed handler type opens its scheme exactly for a visible application");
    }
  }
  require(!entry.handlesScheme(""), "no entry opens the empty scheme");
  return 0;
}
