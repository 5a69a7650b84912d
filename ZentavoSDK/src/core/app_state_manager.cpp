#include "core/app_state_manager.hpp"

namespace zentavo::sdk {

void AppStateManager::observe(platform::NotificationCenter& center) {
  auto self = shared_from_this();
  center.addObserver(platform::UIApplicationWillResignActiveNotification,
                     [self] { self->appMovedToBackground(); });
  center.addObserver(platform::UIApplicationDidBecomeActiveNotification,
                     [self] { self->appMovedToForeground(); });
}

}  // namespace zentavo::sdk
