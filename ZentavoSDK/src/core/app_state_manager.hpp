#pragma once

// AppStateManager: the SDK layer's ForegroundObserver. It starts in the foreground and then
// follows the application's will-resign-active and did-become-active notifications. Held by the
// core's container; the handlers run on the main queue, where the core reads inForeground(), but
// the state is atomic so that any thread may read it.

#include "zentavo/platform/notification_center.hpp"
#include "zentavo/shared/core/util/foreground_observer.hpp"

#include <atomic>
#include <memory>
#include <vector>

namespace zentavo::sdk {

class AppStateManager final : public core::ForegroundObserver,
                              public std::enable_shared_from_this<AppStateManager> {
 public:
  AppStateManager() = default;
  ~AppStateManager() override;
  AppStateManager(const AppStateManager&) = delete;
  AppStateManager& operator=(const AppStateManager&) = delete;

  bool inForeground() override { return isInForeground_.load(); }
  void appMovedToForeground() { isInForeground_.store(true); }
  void appMovedToBackground() { isInForeground_.store(false); }

  // Registers with `center` for every sender: will-resign-active, then did-become-active. Once
  // only. The registrations do not keep the manager: they end when it goes, so `center` must
  // outlive it.
  void observe(platform::NotificationCenter& center);

 private:
  std::atomic<bool> isInForeground_{true};
  platform::NotificationCenter* center_ = nullptr;
  std::vector<platform::NotificationCenter::ObserverToken> registrations_;
};

}  // namespace zentavo::sdk
