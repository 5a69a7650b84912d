#pragma once

// The SDK's main queue as the platform stand-ins see it, and the process's default notification
// center, which delivers on the main queue of the SDK's runtime.

#include "zentavo/platform/main_queue_poster.hpp"
#include "zentavo/platform/notification_center.hpp"

#include <asio/any_io_executor.hpp>

#include <memory>

namespace zentavo::sdk {

// A poster that queues functions on `mainQueue`.
platform::MainQueuePoster mainQueuePoster(asio::any_io_executor mainQueue);

// The default notification center: made on first use, never destroyed, delivering on the main
// queue of the SDK's process-wide runtime. Safe to use from any thread.
std::shared_ptr<platform::NotificationCenter> defaultNotificationCenter();

}  // namespace zentavo::sdk
