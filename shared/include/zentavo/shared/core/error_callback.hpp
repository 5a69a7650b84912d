#pragma once
// ErrorCallback: receives the public failure of a pass. The core calls it on the main queue only
// and does not wait for anything it does; implementations are held as std::shared_ptr.

#include <memory>

#include "zentavo/shared/core/failure.hpp"

namespace zentavo::core {

class ErrorCallback {
 public:
  virtual ~ErrorCallback() = default;

  virtual void onError(const Failure& error) = 0;

  // A new callback that does nothing, at each call.
  static std::shared_ptr<ErrorCallback> empty();
};

}  // namespace zentavo::core
