#pragma once
// FraudulentCheckObserver: receives the back end's verdict of each pass (onSuccess) or its public
// failure (onError). The core calls it on the main queue only and does not wait for anything it
// does; observers are held as std::shared_ptr.

#include <memory>
#include <string>

#include "zentavo/shared/common/models/action.hpp"
#include "zentavo/shared/core/error_callback.hpp"

namespace zentavo::core {

class FraudulentCheckObserver : public ErrorCallback {
 public:
  // `signature` is the back end's ticket for the verdict.
  virtual void onSuccess(Action action, const std::string& signature) = 0;

  // The one shared observer that does nothing.
  static const std::shared_ptr<FraudulentCheckObserver>& empty();
};

}  // namespace zentavo::core
