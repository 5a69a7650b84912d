#pragma once

// CheckObserver: the observer that check() hands the core; it turns each verdict, or public
// failure, into a call of the host's completion. Held by the manager that made it its observer;
// the core calls it on the main queue only, and it calls the completion on that thread.

#include "zentavo/ZentavoSDK/dovra_sdk.hpp"
#include "zentavo/shared/core/fraudulent_check_observer.hpp"

#include <string>

namespace zentavo::sdk {

class CheckObserver final : public core::FraudulentCheckObserver {
 public:
  // `checkCompletion` must not be empty.
  explicit CheckObserver(CheckCompletion checkCompletion);

  // Completes with an Action of the same-named ActionType and the ticket as its signature.
  void onSuccess(core::Action action, const std::string& signature) override;
  // Completes with the SDKError of the failure's name.
  void onError(const core::Failure& error) override;

  static ActionType actionTypeOf(core::Action action);
  static SDKError sdkErrorOf(const core::Failure& failure);

 private:
  const CheckCompletion checkCompletion_;
};

}  // namespace zentavo::sdk
