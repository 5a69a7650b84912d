#pragma once
// The core's internal failures: a closed family, handed upward as the failure of results and
// raised and caught inside use cases. A failure is not a std::exception: a handler for general
// exceptions never catches one, and a handler for failures (`catch (const FailurePtr&)`) catches
// nothing else. Raise one only through raise(), so that it is thrown as a FailurePtr.
//
// Failures are immutable and shared through FailurePtr by any thread. Singletons exist once per
// process and are equal only to themselves; UnknownError and UnknownApiError are made with
// std::make_shared and are never equal to another instance. Members are told apart by kind(), and
// the families AuthFailure, Recipe and Operation by std::dynamic_pointer_cast.

#include <array>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "zentavo/shared/common/util/enum_names.hpp"

namespace zentavo::core::exceptions {

// Every member of the family, in declaration order; the name of a kind is its simple name.
enum class FailureKind {
  NetworkConnection,
  ServerError,
  LocationPermissionDenied,
  LocationServicesDisabled,
  NoLocationAvailable,
  NotInitialized,
  DatabaseError,
  UnknownError,
  UnknownApiError,
  NoActiveApiKey,
  NoRecipeFoundFailure,
  NoChecksAvailableFailure,
  EmptyCheckConfigurationFailure,
  CannotNavigateToProcMapsFailure,
};

class Failure;
using FailurePtr = std::shared_ptr<const Failure>;

namespace detail {
template <class Family>
class SingletonFailure;
}  // namespace detail

class Failure {
 public:
  class UnknownError;
  class UnknownApiError;
  class FeatureFailure;

  Failure(const Failure&) = delete;
  Failure& operator=(const Failure&) = delete;
  virtual ~Failure() = default;

  FailureKind kind() const { return kind_; }
  // The simple name of the member ("NetworkConnection", "NoActiveApiKey", ...); UnknownError and
  // UnknownApiError add their message.
  virtual std::string toString() const;
  // Absent except for UnknownError and UnknownApiError.
  virtual std::optional<std::string> message() const { return std::nullopt; }
  // Null except for an UnknownError made with a cause.
  virtual std::exception_ptr cause() const { return nullptr; }

  static const FailurePtr& NetworkConnection();
  static const FailurePtr& ServerError();
  static const FailurePtr& LocationPermissionDenied();
  static const FailurePtr& LocationServicesDisabled();
  static const FailurePtr& NoLocationAvailable();
  static const FailurePtr& NotInitialized();
  static const FailurePtr& DatabaseError();

  // Identity: every failure is equal only to itself.
  friend bool operator==(const Failure& a, const Failure& b) { return &a == &b; }

 private:
  explicit Failure(FailureKind kind) : kind_(kind) {}

  friend class AuthFailure;
  friend class Recipe;
  friend class Operation;
  template <class Family>
  friend class detail::SingletonFailure;

  FailureKind kind_;
};

// A failure whose cause was not foreseen: "UnknownError: " + message, or "UnknownError: null".
class Failure::UnknownError final : public Failure {
 public:
  UnknownError(std::optional<std::string> message, std::exception_ptr cause)
      : Failure(FailureKind::UnknownError),
        message_(std::move(message)),
        cause_(std::move(cause)) {}

  std::string toString() const override;
  std::optional<std::string> message() const override { return message_; }
  std::exception_ptr cause() const override { return cause_; }

 private:
  std::optional<std::string> message_;
  std::exception_ptr cause_;
};

// An error answer of the back end: "UnknownApiError: " + message.
class Failure::UnknownApiError final : public Failure {
 public:
  explicit UnknownApiError(std::string message)
      : Failure(FailureKind::UnknownApiError), message_(std::move(message)) {}

  std::string toString() const override;
  std::optional<std::string> message() const override { return message_; }

 private:
  std::string message_;
};

// Belongs to the closed set but has no members: nothing is, or can be made, a FeatureFailure.
class Failure::FeatureFailure : public Failure {
 public:
  FeatureFailure() = delete;
};

class AuthFailure : public Failure {
 public:
  // The back end refused the API key.
  static const FailurePtr& NoActiveApiKey();

 private:
  explicit AuthFailure(FailureKind kind) : Failure(kind) {}
  template <class Family>
  friend class detail::SingletonFailure;
};

class Recipe : public Failure {
 public:
  static const FailurePtr& NoRecipeFoundFailure();
  static const FailurePtr& NoChecksAvailableFailure();

 private:
  explicit Recipe(FailureKind kind) : Failure(kind) {}
  template <class Family>
  friend class detail::SingletonFailure;
};

// Failures of detection operations (a failure family, not a detection operation).
class Operation : public Failure {
 public:
  static const FailurePtr& EmptyCheckConfigurationFailure();
  static const FailurePtr& CannotNavigateToProcMapsFailure();

 private:
  explicit Operation(FailureKind kind) : Failure(kind) {}
  template <class Family>
  friend class detail::SingletonFailure;
};

// Throws `failure` so that `catch (const FailurePtr&)` receives it. `failure` must not be null.
[[noreturn]] inline void raise(FailurePtr failure) {
  throw failure;
}

}  // namespace zentavo::core::exceptions

namespace zentavo::core {

template <>
struct EnumNames<exceptions::FailureKind> {
  static constexpr std::array<std::string_view, 14> names{
      "NetworkConnection",
      "ServerError",
      "LocationPermissionDenied",
      "LocationServicesDisabled",
      "NoLocationAvailable",
      "NotInitialized",
      "DatabaseError",
      "UnknownError",
      "UnknownApiError",
      "NoActiveApiKey",
      "NoRecipeFoundFailure",
      "NoChecksAvailableFailure",
      "EmptyCheckConfigurationFailure",
      "CannotNavigateToProcMapsFailure",
  };
};
static_assert(EnumNames<exceptions::FailureKind>::names.size() ==
              static_cast<std::size_t>(exceptions::FailureKind::CannotNavigateToProcMapsFailure) +
                  1);

}  // namespace zentavo::core
