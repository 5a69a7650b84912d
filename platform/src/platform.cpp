/*
 * Returns the platform installed for tests when there is one, otherwise the system platform;
 * installing null restores the system platform.
 */
#include "zentavo/platform/platform.hpp"

#include <atomic>

namespace zentavo::platform {
namespace {

std::atomic<Platform*> platformForTesting{nullptr};

}  // namespace

Platform& currentPlatform() {
  if (Platform* platform = platformForTesting.load(std::memory_order_acquire)) {
    return *platform;
  }
  return systemPlatform();
}

void setCurrentPlatformForTesting(Platform* platform) {
  platformForTesting.store(platform, std::memory_order_release);
}

}  // namespace zentavo::platform
