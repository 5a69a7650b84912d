// The no-op observers.
#include <memory>
#include <string>

#include "zentavo/shared/core/error_callback.hpp"
#include "zentavo/shared/core/fraudulent_check_observer.hpp"

namespace zentavo::core {
namespace {

class NoOpErrorCallback final : public ErrorCallback {
 public:
  void onError(const Failure&) override {}
};

class NoOpFraudulentCheckObserver final : public FraudulentCheckObserver {
 public:
  void onSuccess(Action, const std::string&) override {}
  void onError(const Failure&) override {}
};

}  // namespace

std::shared_ptr<ErrorCallback> ErrorCallback::empty() {
  return std::make_shared<NoOpErrorCallback>();
}

const std::shared_ptr<FraudulentCheckObserver>& FraudulentCheckObserver::empty() {
  // Made on first use and never destroyed, so that it stays valid while the process exits.
  static const auto* const observer =
      new std::shared_ptr<FraudulentCheckObserver>(std::make_shared<NoOpFraudulentCheckObserver>());
  return *observer;
}

}  // namespace zentavo::core
