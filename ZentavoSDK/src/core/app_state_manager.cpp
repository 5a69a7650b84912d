/*
 * Subscribes the manager to the application's two state notifications and takes the subscriptions
 * back when the manager is destroyed.
 */
#include "core/app_state_manager.hpp"

namespace zentavo::sdk {

// Without observe() the list is empty, so the null center is never used.
AppStateManager::~AppStateManager() {
  for (const auto& registration : registrations_)
    center_->removeObserver(registration);
}

void AppStateManager::observe(platform::NotificationCenter& center) {
  std::weak_ptr<AppStateManager> weak = weak_from_this();
  center_ = &center;
  registrations_.push_back(
      center.addObserver(platform::UIApplicationWillResignActiveNotification, [weak] {
        // Only a weak pointer is held, so a late notification does nothing.
        if (auto self = weak.lock())
          self->appMovedToBackground();
      }));
  registrations_.push_back(
      center.addObserver(platform::UIApplicationDidBecomeActiveNotification, [weak] {
        if (auto self = weak.lock())
          self->appMovedToForeground();
      }));
}

}  // namespace zentavo::sdk
