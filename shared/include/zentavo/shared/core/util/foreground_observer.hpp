#pragma once
// ForegroundObserver: whether the host application is active, supplied by the platform layer. The
// core calls it on the main queue; an implementation must answer on any thread.

namespace zentavo::core {

class ForegroundObserver {
 public:
  virtual ~ForegroundObserver() = default;

  // True while the host application is active.
  virtual bool inForeground() = 0;
};

}  // namespace zentavo::core
