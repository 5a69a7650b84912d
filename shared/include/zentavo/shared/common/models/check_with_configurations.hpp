#pragma once
// CheckWithConfigurations: one check that the back end asked for, with its own configuration and
// the application configuration of the same answer. An immutable value: safe to read and copy from
// any thread. Both maps keep the order of the answer's members; equality and hashing ignore it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "zentavo/base/ordered_map.hpp"
#include "zentavo/shared/common/models/check_type.hpp"

namespace zentavo::core {

class CheckWithConfigurations {
 public:
  struct Changes {
    std::optional<CheckType> checkType = std::nullopt;
    std::optional<TextMap> configurations = std::nullopt;
    std::optional<TextMap> appConfigurations = std::nullopt;
  };

  CheckWithConfigurations(CheckType checkType, TextMap configurations, TextMap appConfigurations);

  CheckType checkType() const { return checkType_; }
  // The check's own configuration; may be empty.
  const TextMap& configurations() const { return configurations_; }
  // The application configuration of the registration answer; may be empty.
  const TextMap& appConfigurations() const { return appConfigurations_; }

  CheckWithConfigurations copy(const Changes& changes) const;
  std::string toString() const;

  bool operator==(const CheckWithConfigurations&) const = default;

 private:
  CheckType checkType_;
  TextMap configurations_;
  TextMap appConfigurations_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::CheckWithConfigurations> {
  std::size_t operator()(const zentavo::core::CheckWithConfigurations& check) const noexcept;
};
