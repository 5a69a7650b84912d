#pragma once

// Locale: the user's current locale, reduced to the two codes the SDK reads. Implementations are
// safe to call from any thread. On Linux the locale is the one the environment names for
// messages: LC_ALL, else LC_MESSAGES, else LANG (the first that is set and not empty).

#include <optional>
#include <string>

namespace zentavo::platform {

class Locale {
 public:
  virtual ~Locale() = default;

  // The region code, upper case ("US", or three digits for a numeric region such as "419");
  // nothing when the locale names no region.
  virtual std::optional<std::string> regionCode() const = 0;

  // The language code, lower case ("en"); nothing when the locale names no language (the "C" and
  // "POSIX" locales among them).
  virtual std::optional<std::string> languageCode() const = 0;
};

}  // namespace zentavo::platform
