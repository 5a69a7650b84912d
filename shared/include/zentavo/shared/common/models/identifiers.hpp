#pragma once
// Identifiers: the host's user identifier. An immutable value: safe to read and copy from any
// thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "zentavo/shared/common/interfaces/empty_capable.hpp"

namespace zentavo::core {

class Identifiers : public EmptyCapable {
 public:
  struct Changes {
    std::optional<std::string> userId = std::nullopt;
  };

  explicit Identifiers(std::string userId);

  // Identifiers(""): no user identifier. A new value per call.
  static Identifiers empty();

  const std::string& userId() const { return userId_; }

  bool isEmpty() const override;
  Identifiers copy(const Changes& changes) const;
  std::string toString() const;

  bool operator==(const Identifiers&) const = default;

 private:
  std::string userId_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::Identifiers> {
  std::size_t operator()(const zentavo::core::Identifiers& identifiers) const noexcept;
};
