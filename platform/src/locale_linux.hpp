#pragma once

// The Linux locale: the POSIX locale name that the environment gives for messages, read at each
// call.

#include "zentavo/platform/locale.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zentavo::platform::detail {

struct LocaleCodes {
  std::optional<std::string> language;
  std::optional<std::string> region;

  bool operator==(const LocaleCodes&) const = default;
};

// The codes of a locale name "language[_region][.codeset][@modifier]" ("-" is taken as a
// separator too): the language when it is two or three ASCII letters (made lower case), the
// region when it is two ASCII letters (made upper case) or three digits. "C", "POSIX" and
// anything else give nothing.
LocaleCodes parseLocaleName(std::string_view name);

using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

class LinuxLocale final : public Locale {
 public:
  // environment gives a variable's value, nothing when it is unset or empty.
  explicit LinuxLocale(EnvironmentReader environment = {});

  std::optional<std::string> regionCode() const override { return codes().region; }
  std::optional<std::string> languageCode() const override { return codes().language; }

 private:
  LocaleCodes codes() const;

  EnvironmentReader environment_;
};

}  // namespace zentavo::platform::detail
