/*
 * Gives internal failures their text forms and hands out one shared failure object per singleton
 * kind. Each accessor keeps a function-local static pointer, filled by make() on its first call,
 * so it builds its failure once. Every later call returns a reference to that same FailurePtr. The
 * family named in make<…>() is the class that the singleton object derives from.
 */
#include "zentavo/shared/common/exceptions/failure.hpp"

#include <string>

namespace zentavo::core::exceptions {
namespace detail {

// The one object behind each singleton member of a family.
template <class Family>
class SingletonFailure final : public Family {
 public:
  explicit SingletonFailure(FailureKind kind) : Family(kind) {}
};

}  // namespace detail
namespace {

// Singletons are made on first use and never destroyed, so that they stay valid while the
// process exits.
template <class Family>
const FailurePtr* make(FailureKind kind) {
  // Both the FailurePtr and the object it shares are left alive, so references handed out earlier
  // stay usable during static destruction.
  return new FailurePtr(std::make_shared<detail::SingletonFailure<Family>>(kind));
}

}  // namespace

// The base form is only the kind as enumName renders it; the two message-carrying kinds below
// override it.
std::string Failure::toString() const {
  return std::string(enumName(kind_));
}

std::string Failure::UnknownError::toString() const {
  // An absent message prints as "null", so it reads the same as a message whose text is "null".
  return "UnknownError: " + message_.value_or("null");
}

std::string Failure::UnknownApiError::toString() const {
  // The message is a plain string here, so an empty one yields "UnknownApiError: " with nothing
  // after it.
  return "UnknownApiError: " + message_;
}

const FailurePtr& Failure::NetworkConnection() {
  // C++ runs this static's initialisation once, even when several threads make the first call at
  // the same moment.
  static const FailurePtr* const instance = make<Failure>(FailureKind::NetworkConnection);
  return *instance;
}

const FailurePtr& Failure::ServerError() {
  static const FailurePtr* const instance = make<Failure>(FailureKind::ServerError);
  return *instance;
}

const FailurePtr& Failure::LocationPermissionDenied() {
  static const FailurePtr* const instance = make<Failure>(FailureKind::LocationPermissionDenied);
  return *instance;
}

const FailurePtr& Failure::LocationServicesDisabled() {
  static const FailurePtr* const instance = make<Failure>(FailureKind::LocationServicesDisabled);
  return *instance;
}

const FailurePtr& Failure::NoLocationAvailable() {
  static const FailurePtr* const instance = make<Failure>(FailureKind::NoLocationAvailable);
  return *instance;
}

const FailurePtr& Failure::NotInitialized() {
  static const FailurePtr* const instance = make<Failure>(FailureKind::NotInitialized);
  return *instance;
}

const FailurePtr& Failure::DatabaseError() {
  static const FailurePtr* const instance = make<Failure>(FailureKind::DatabaseError);
  return *instance;
}

// The AuthFailure family is given as the template argument, so this singleton's object derives
// from AuthFailure rather than from Failure.
const FailurePtr& AuthFailure::NoActiveApiKey() {
  static const FailurePtr* const instance = make<AuthFailure>(FailureKind::NoActiveApiKey);
  return *instance;
}

const FailurePtr& Recipe::NoRecipeFoundFailure() {
  static const FailurePtr* const instance = make<Recipe>(FailureKind::NoRecipeFoundFailure);
  return *instance;
}

const FailurePtr& Recipe::NoChecksAvailableFailure() {
  static const FailurePtr* const instance = make<Recipe>(FailureKind::NoChecksAvailableFailure);
  return *instance;
}

const FailurePtr& Operation::EmptyCheckConfigurationFailure() {
  static const FailurePtr* const instance =
      make<Operation>(FailureKind::EmptyCheckConfigurationFailure);
  return *instance;
}

const FailurePtr& Operation::CannotNavigateToProcMapsFailure() {
  static const FailurePtr* const instance =
      make<Operation>(FailureKind::CannotNavigateToProcMapsFailure);
  return *instance;
}

}  // namespace zentavo::core::exceptions
