#include "zentavo/ZentavoSDK/detections/vpn/network_interface_detection.hpp"

#include <asio/post.hpp>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "zentavo/platform/platform.hpp"
#include "zentavo/shared/common/runtime/serial_queue.hpp"

namespace zentavo::sdk {
namespace {

// A private serial queue with a thread of its own, as the path monitor's report queue.
class MonitorQueue final : public platform::TaskQueue {
 public:
  explicit MonitorQueue(std::string label) : queue_(std::move(label)) {}
  void post(std::function<void()> task) override { asio::post(queue_.executor(), std::move(task)); }

 private:
  core::SerialQueue queue_;
};

// One call of detect(): whoever claims it first (the report handler, or the waiting thread when
// the bound runs out) delivers the one result.
struct Pass {
  Pass(core::CheckType type, core::TriggeredBy triggeredBy, core::CheckOperation::Completion done)
      : type(type), triggeredBy(triggeredBy), completion(std::move(done)) {}

  // Takes the right to deliver the result; false when it was taken already.
  bool claim() {
    std::lock_guard lock(mutex);
    return !std::exchange(claimed, true);
  }

  void deliver(bool status) {
    completion(core::CheckResult(status, type, std::nullopt, 0, triggeredBy));
    {
      std::lock_guard lock(mutex);
      delivered = true;
    }
    deliveredSignal.notify_all();
  }

  const core::CheckType type;
  const core::TriggeredBy triggeredBy;
  const core::CheckOperation::Completion completion;
  // Set before the monitor starts; used only by the handler that claimed the pass, while the
  // calling thread waits for it and keeps the monitor alive.
  platform::PathMonitor* monitor = nullptr;

  std::mutex mutex;
  std::condition_variable deliveredSignal;
  bool claimed = false;    // guarded by mutex
  bool delivered = false;  // guarded by mutex
};

}  // namespace

NetworkInterfaceDetection::NetworkInterfaceDetection(core::Configurations configurations,
                                                     MonitorFactory makeMonitor)
    : NetworkInterfaceDetection(std::move(configurations), std::move(makeMonitor), REPORT_BOUND) {}

NetworkInterfaceDetection::NetworkInterfaceDetection(core::Configurations configurations,
                                                     MonitorFactory makeMonitor,
                                                     std::chrono::milliseconds bound)
    : makeMonitor_(std::move(makeMonitor)), bound_(bound) {
  setConfigurations(std::move(configurations));
}

std::unique_ptr<NetworkInterfaceDetection> NetworkInterfaceDetection::createForTesting(
    core::Configurations configurations, MonitorFactory makeMonitor,
    std::chrono::milliseconds bound) {
  return std::unique_ptr<NetworkInterfaceDetection>(
      new NetworkInterfaceDetection(std::move(configurations), std::move(makeMonitor), bound));
}

NetworkInterfaceDetection::MonitorFactory NetworkInterfaceDetection::platformMonitors() {
  return [] { return platform::currentPlatform().makePathMonitor(); };
}

void NetworkInterfaceDetection::detect(core::TriggeredBy triggeredBy, Completion completion) {
  auto pass = std::make_shared<Pass>(type(), triggeredBy, std::move(completion));
  std::unique_ptr<platform::PathMonitor> monitor = makeMonitor_ ? makeMonitor_() : nullptr;
  if (!monitor) {
    if (pass->claim())
      pass->deliver(true);
    return;
  }
  auto queue = std::make_shared<MonitorQueue>(std::string(QUEUE_LABEL));

  pass->monitor = monitor.get();
  monitor->setUpdateHandler([pass](const platform::NetworkPath& path) {
    if (!pass->claim())
      return;
    pass->monitor->cancel();
    const bool usesOther = path.status == platform::PathStatus::satisfied &&
                           path.usesInterfaceType(platform::InterfaceType::other);
    pass->deliver(!usesOther);
  });
  monitor->start(queue);

  bool gaveUp = false;
  {
    std::unique_lock lock(pass->mutex);
    if (!pass->deliveredSignal.wait_for(lock, bound_, [&] { return pass->delivered; })) {
      if (pass->claimed) {
        // The report came just now and is being delivered: its end is near.
        pass->deliveredSignal.wait(lock, [&] { return pass->delivered; });
      } else {
        pass->claimed = true;
        gaveUp = true;
      }
    }
  }
  if (!gaveUp)
    return;

  monitor->cancel();
  monitor.reset();
  pass->deliver(true);
  // The queue may still be busy with a report that does not end; letting it go here would wait
  // for that report on this thread. Another thread lets it go instead.
  std::thread([queue = std::move(queue)]() mutable { queue.reset(); }).detach();
}

}  // namespace zentavo::sdk
