#pragma once

// UserDefaults: the application's standard user defaults, a small store of values by key that
// keeps the type of each value: an integer, a text or data (bytes). A value read as another type
// than the one stored reads as missing (data where a text was stored, for example).
//
// Implementations are safe to call from any thread; calls are synchronous and may block on the
// disk, so callers keep them off the main queue. On Linux the values live in the JSON file
// "defaults.json" of the application's data folder, rewritten atomically at every change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace zentavo::platform {

class UserDefaults {
 public:
  using Data = std::vector<std::uint8_t>;
  using Value = std::variant<std::int64_t, std::string, Data>;

  virtual ~UserDefaults() = default;

  // The value under key, of whichever type it was stored with; nothing when there is none.
  virtual std::optional<Value> object(std::string_view key) const = 0;

  // Stores value under key, replacing whatever was there. An error when it could not be kept;
  // the store is then unchanged.
  virtual std::error_code set(std::string_view key, Value value) = 0;

  // Removes the value under key; removing a missing key is success.
  virtual std::error_code removeObject(std::string_view key) = 0;

  // Where the values are kept (a file's path), for messages; empty when there is no such place.
  virtual std::string location() const { return {}; }

  std::optional<std::int64_t> integerValue(std::string_view key) const { return as<0>(key); }
  std::optional<std::string> stringValue(std::string_view key) const { return as<1>(key); }
  std::optional<Data> dataValue(std::string_view key) const { return as<2>(key); }

 private:
  template <std::size_t Index>
  std::optional<std::variant_alternative_t<Index, Value>> as(std::string_view key) const {
    auto value = object(key);
    if (!value || value->index() != Index) {
      return std::nullopt;
    }
    return std::get<Index>(std::move(*value));
  }
};

}  // namespace zentavo::platform
