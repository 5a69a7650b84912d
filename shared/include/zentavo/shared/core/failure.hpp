#pragma once
// Failure: the public failures that the observer receives, a closed set of seven kinds without
// message or cause. A plain value: copy it freely between threads. Two values are equal when they
// are the same kind; the text form is the kind's simple name.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "zentavo/shared/common/exceptions/failure.hpp"
#include "zentavo/shared/common/util/enum_names.hpp"

namespace zentavo::core {

class Failure {
 public:
  enum class Kind {
    NetworkConnection,
    ServerError,
    NotInitialized,
    NoActiveApiKey,
    NoRecipeFoundFailure,
    NoChecksAvailableFailure,
    UnknownError,
  };

  static Failure NetworkConnection() { return Failure(Kind::NetworkConnection); }
  static Failure ServerError() { return Failure(Kind::ServerError); }
  static Failure NotInitialized() { return Failure(Kind::NotInitialized); }
  static Failure NoActiveApiKey() { return Failure(Kind::NoActiveApiKey); }
  static Failure NoRecipeFoundFailure() { return Failure(Kind::NoRecipeFoundFailure); }
  static Failure NoChecksAvailableFailure() { return Failure(Kind::NoChecksAvailableFailure); }
  static Failure UnknownError() { return Failure(Kind::UnknownError); }

  Kind kind() const { return kind_; }
  // The kind's simple name.
  std::string toString() const;

  bool operator==(const Failure&) const = default;

 private:
  explicit Failure(Kind kind) : kind_(kind) {}

  Kind kind_;
};

template <>
struct EnumNames<Failure::Kind> {
  static constexpr std::array<std::string_view, 7> names{
      "NetworkConnection", "ServerError",          "NotInitialized",
      "NoActiveApiKey",    "NoRecipeFoundFailure", "NoChecksAvailableFailure",
      "UnknownError",
  };
};
static_assert(EnumNames<Failure::Kind>::names.size() ==
              static_cast<std::size_t>(Failure::Kind::UnknownError) + 1);

inline std::string Failure::toString() const {
  return std::string(enumName(kind_));
}

// The public failure for an internal one: NetworkConnection, AuthFailure::NoActiveApiKey,
// ServerError and NotInitialized keep their kind; every other failure (and a null one) becomes
// UnknownError.
Failure toPublicFailure(const exceptions::FailurePtr& failure);

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::Failure> {
  std::size_t operator()(const zentavo::core::Failure& failure) const noexcept {
    return std::hash<zentavo::core::Failure::Kind>{}(failure.kind());
  }
};
