#include "util/first_path_report.hpp"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "util/serial_task_queue.hpp"

namespace zentavo::sdk {
namespace {

// Shared by the monitor's handler and the waiting thread; whoever claims it first (the first
// report, or the waiting thread when the bound runs out) decides the outcome. The handler may
// outlive the wait.
struct FirstReport {
  explicit FirstReport(std::function<void(const platform::NetworkPath&)> handle)
      : handle(std::move(handle)) {}

  // Takes the right to decide; false when it was taken already.
  bool claim() {
    std::lock_guard lock(mutex);
    return !std::exchange(claimed, true);
  }

  void finish() {
    {
      std::lock_guard lock(mutex);
      handled = true;
    }
    handledSignal.notify_all();
  }

  const std::function<void(const platform::NetworkPath&)> handle;
  // Set before the monitor starts; used only by the handler that claimed the report, while the
  // waiting thread keeps the monitor alive.
  platform::PathMonitor* monitor = nullptr;

  std::mutex mutex;
  std::condition_variable handledSignal;
  bool claimed = false;  // guarded by mutex
  bool handled = false;  // guarded by mutex
};

}  // namespace

bool awaitFirstPathReport(std::unique_ptr<platform::PathMonitor> monitor, std::string queueLabel,
                          std::chrono::milliseconds bound,
                          std::function<void(const platform::NetworkPath& path)> handleReport) {
  if (!monitor) {
    return false;
  }
  auto report = std::make_shared<FirstReport>(std::move(handleReport));
  auto queue = std::make_shared<SerialTaskQueue>(std::move(queueLabel));

  report->monitor = monitor.get();
  monitor->setUpdateHandler([report](const platform::NetworkPath& path) {
    if (!report->claim()) {
      return;
    }
    report->monitor->cancel();  // only the first report counts
    report->handle(path);
    report->finish();
  });
  monitor->start(queue);

  bool handled;
  {
    std::unique_lock lock(report->mutex);
    handled = report->handledSignal.wait_for(lock, bound, [&] { return report->handled; });
    if (!handled && report->claimed) {
      // The report came just now and is being handled: its end is near.
      report->handledSignal.wait(lock, [&] { return report->handled; });
      handled = true;
    }
    // A report that comes later changes nothing.
    report->claimed = true;
  }
  if (handled) {
    monitor.reset();
    queue.reset();  // its thread has nothing left to run for this monitor
    return true;
  }

  monitor->cancel();
  monitor.reset();
  // The queue may still be busy with a report that does not end; letting it go here would wait
  // for that report on this thread. Another thread lets it go instead; when none can be had, the
  // queue is kept for the process rather than waited for.
  auto* kept = new std::shared_ptr<SerialTaskQueue>(std::move(queue));
  try {
    std::thread([kept] {
      kept->reset();
      delete kept;
    }).detach();
  } catch (const std::system_error&) {
  }
  return false;
}

}  // namespace zentavo::sdk
