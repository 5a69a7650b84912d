#pragma once
// Seed: the device seed and where it was found. An immutable value: safe to read and copy from any
// thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "zentavo/shared/common/interfaces/empty_capable.hpp"

namespace zentavo::core {

class Seed : public EmptyCapable {
 public:
  struct Changes {
    std::optional<std::string> content = std::nullopt;
    std::optional<bool> isInExternalStorage = std::nullopt;
    std::optional<bool> isInInternalStorage = std::nullopt;
  };

  Seed(std::string content, bool isInExternalStorage, bool isInInternalStorage);

  // Seed("", false, false). A new value per call.
  static Seed empty();

  const std::string& content() const { return content_; }
  bool isInExternalStorage() const { return isInExternalStorage_; }
  bool isInInternalStorage() const { return isInInternalStorage_; }

  // The content as a lower-case hexadecimal BLAKE2b-512 digest, prefixed with "internal_" when the
  // seed was found in internal storage only. Computed anew at every call.
  std::string hashContent() const;

  bool isEmpty() const override;
  Seed copy(const Changes& changes) const;
  std::string toString() const;

  bool operator==(const Seed&) const = default;

 private:
  // BLAKE2b-512 (64-byte output, no key) of the text's bytes as 128 lower-case hex digits.
  static std::string calculateHashString(std::string_view text);

  std::string content_;
  bool isInExternalStorage_;
  bool isInInternalStorage_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::Seed> {
  std::size_t operator()(const zentavo::core::Seed& seed) const noexcept;
};
