#include "util/main_queue.hpp"

#include "zentavo/shared/common/runtime/runtime.hpp"

#include <asio/post.hpp>

#include <utility>

namespace zentavo::sdk {

platform::MainQueuePoster mainQueuePoster(asio::any_io_executor mainQueue) {
  return [mainQueue = std::move(mainQueue)](std::function<void()> task) {
    asio::post(mainQueue, std::move(task));
  };
}

std::shared_ptr<platform::NotificationCenter> defaultNotificationCenter() {
  // Never destroyed: observers live for the process and posts may come at any time.
  static auto* const center = new std::shared_ptr<platform::NotificationCenter>(
      std::make_shared<platform::NotificationCenter>(
          mainQueuePoster(core::Runtime::shared().dispatchers().main())));
  return *center;
}

}  // namespace zentavo::sdk
