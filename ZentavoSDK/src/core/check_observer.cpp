/*
 * Turns the core's verdicts and failures into the public Action or SDKError and hands each one to
 * the stored completion. The two static mappers do the translation, and onSuccess and onError call
 * the completion once per event.
 */
#include "core/check_observer.hpp"

#include <utility>

namespace zentavo::sdk {

CheckObserver::CheckObserver(CheckCompletion checkCompletion)
    : checkCompletion_(std::move(checkCompletion)) {}

ActionType CheckObserver::actionTypeOf(core::Action action) {
  switch (action) {
    case core::Action::BLOCK:
      return ActionType::block;
    case core::Action::LIMIT_ACCESS:
      return ActionType::limitAccess;
    case core::Action::MONITOR:
      return ActionType::monitor;
    case core::Action::NOT_SAFE:
      return ActionType::notSafe;
    case core::Action::SAFE:
      // SAFE breaks out to the shared return below, so a value with no case also maps to safe.
      break;
  }
  return ActionType::safe;
}

// UnknownError, and any kind without a case, ends as unknownError; the location and configuration
// cases of SDKError never come from this mapping.
SDKError CheckObserver::sdkErrorOf(const core::Failure& failure) {
  using Kind = core::Failure::Kind;
  switch (failure.kind()) {
    case Kind::NetworkConnection:
      return SDKError::networkConnection;
    case Kind::ServerError:
      return SDKError::serverError;
    case Kind::NotInitialized:
      return SDKError::notInitialized;
    case Kind::NoActiveApiKey:
      return SDKError::noActiveApiKey;
    case Kind::NoRecipeFoundFailure:
      return SDKError::noRecipeFoundFailure;
    case Kind::NoChecksAvailableFailure:
      return SDKError::noChecksAvailableFailure;
    case Kind::UnknownError:
      break;
  }
  return SDKError::unknownError;
}

void CheckObserver::onSuccess(core::Action action, const std::string& signature) {
  // Action's constructor is private; it is reachable here because CheckObserver is its friend.
  checkCompletion_(Action(actionTypeOf(action), signature));
}

void CheckObserver::onError(const core::Failure& error) {
  checkCompletion_(Unexpected(sdkErrorOf(error)));
}

}  // namespace zentavo::sdk
