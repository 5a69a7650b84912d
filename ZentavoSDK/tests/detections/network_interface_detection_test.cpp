/*
 * Tests NetworkInterfaceDetection, whose status is false only when a satisfied path includes an
 * interface of type other. runOnThisThread records each delivered result with the thread it came
 * on, and pathOf builds the paths. With the fake platform, every detect() must start a new
 * monitor, take its one report on another thread, and cancel it. HeldPathMonitor, which reports
 * only on demand, tests giving up: with no report or no monitor, true comes on the caller's
 * thread, and a report that comes later is dropped. A last test uses the system's own monitor.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "detections/vpn/network_interface_detection.hpp"
#include "tests/detections/run_detection.hpp"
#include "zentavo/platform/testing/fake_platform.hpp"

namespace zentavo::sdk {
namespace {

using core::CheckResult;
using core::CheckType;
using core::TriggeredBy;
using platform::InterfaceType;
using platform::NetworkInterface;
using platform::NetworkPath;
using platform::PathStatus;
using sdk::testing::expectedResult;

constexpr auto kType = CheckType::NETWORK_INTERFACE_IS_OTHER;

// What detect() delivered, and on which threads.
struct Delivery {
  std::vector<CheckResult> results;
  std::vector<std::thread::id> threads;
};

// Delivery and mutex are shared so that a callback running on another thread still has live state;
// taking the lock before copying makes the copy see a finished push.
Delivery runOnThisThread(core::CheckOperation& detection, TriggeredBy triggeredBy) {
  auto delivery = std::make_shared<Delivery>();
  auto mutex = std::make_shared<std::mutex>();
  detection.detect(triggeredBy, [delivery, mutex](CheckResult result) {
    std::lock_guard lock(*mutex);
    delivery->results.push_back(std::move(result));
    delivery->threads.push_back(std::this_thread::get_id());
  });
  std::lock_guard lock(*mutex);
  return *delivery;
}

// Every interface gets the name "if" and both flags set, so cases differ only in status and types.
NetworkPath pathOf(PathStatus status, std::vector<InterfaceType> types) {
  NetworkPath path;
  path.status = status;
  for (const auto type : types)
    path.interfaces.push_back(NetworkInterface{"if", type, true, true});
  return path;
}

TEST(NetworkInterfaceDetectionTest, StatusFollowsTheFirstReportedPath) {
  struct Case {
    const char* name;
    NetworkPath path;
    bool status;
  };
  // Only a satisfied path with an interface of type other gives false. An unsatisfied path gives
  // true even over other, and Wi-Fi with a tunnel gives false because one of its interfaces is
  // other.
  const Case cases[] = {
      {"not satisfied", pathOf(PathStatus::unsatisfied, {}), true},
      {"not satisfied, over an interface of type other",
       pathOf(PathStatus::unsatisfied, {InterfaceType::other}), true},
      {"Wi-Fi only", pathOf(PathStatus::satisfied, {InterfaceType::wifi}), true},
      {"wired and loopback",
       pathOf(PathStatus::satisfied, {InterfaceType::loopback, InterfaceType::wiredEthernet}),
       true},
      {"over other", pathOf(PathStatus::satisfied, {InterfaceType::other}), false},
      {"Wi-Fi and a tunnel",
       pathOf(PathStatus::satisfied, {InterfaceType::wifi, InterfaceType::other}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake platform per case, so its monitor list holds only this case's two.
    platform::testing::ScopedFakePlatform platform;
    platform->setNetworkPath(c.path);
    // The map is kept as given even though it plays no part in the result.
    NetworkInterfaceDetection detection(core::Configurations{{"ignored", "map"}});
    EXPECT_EQ(detection.configurations(), (core::Configurations{{"ignored", "map"}}));
    for (const auto trigger : {TriggeredBy::INIT, TriggeredBy::PERIODIC}) {
      const Delivery delivery = runOnThisThread(detection, trigger);
      ASSERT_EQ(delivery.results.size(), 1u);
      EXPECT_EQ(delivery.results.front(), expectedResult(c.status, kType, trigger));
      // A real report comes from another thread, the monitor's queue, not from the caller's.
      EXPECT_NE(delivery.threads.front(), std::this_thread::get_id());
    }
    // A new monitor in each pass, cancelled after its one report.
    const auto monitors = platform->pathMonitors();
    // Two detect() calls, two monitors: each must be started, cancelled and report once, so no
    // monitor is reused across calls.
    ASSERT_EQ(monitors.size(), 2u);
    for (const auto& record : monitors) {
      EXPECT_TRUE(record->started);
      EXPECT_TRUE(record->cancelled);
      EXPECT_EQ(record->reports, 1);
    }
  }
}

// A monitor that reports only when the test says so, whether it was cancelled or not.
class HeldPathMonitor final : public platform::PathMonitor {
 public:
  // Shared by the test and every monitor built from it. Each start() or setUpdateHandler()
  // overwrites the stored queue and handler, so the test drives the latest monitor.
  struct Control {
    std::mutex mutex;
    UpdateHandler handler;                       // guarded by mutex
    std::shared_ptr<platform::TaskQueue> queue;  // guarded by mutex

    // Posts a report to the monitor's queue; returns once the queue has run it.
    void reportAndWait(const NetworkPath& path) {
      // Copies are taken under the lock and the post is made without it, so the report runs on the
      // queue while the mutex is free.
      std::shared_ptr<platform::TaskQueue> target;
      UpdateHandler report;
      {
        std::lock_guard lock(mutex);
        target = queue;
        report = handler;
      }
      // Needs setUpdateHandler() and start() to have been called first.
      ASSERT_TRUE(target && report);
      // Taking ran by reference is sound because the wait below keeps this frame alive until
      // set_value().
      std::promise<void> ran;
      target->post([report, path, &ran] {
        report(path);
        ran.set_value();
      });
      ran.get_future().wait();
    }
  };

  explicit HeldPathMonitor(std::shared_ptr<Control> control) : control_(std::move(control)) {}
  void setUpdateHandler(UpdateHandler handler) override {
    std::lock_guard lock(control_->mutex);
    control_->handler = std::move(handler);
  }
  void start(std::shared_ptr<platform::TaskQueue> queue) override {
    std::lock_guard lock(control_->mutex);
    control_->queue = std::move(queue);
  }
  // Cancelling does nothing, so a report can still reach the handler after the detection gave up,
  // which the late-report check needs.
  void cancel() override {}

 private:
  std::shared_ptr<Control> control_;
};

TEST(NetworkInterfaceDetectionTest, GivesUpOnAMonitorThatDoesNotReport) {
  auto control = std::make_shared<HeldPathMonitor::Control>();
  struct Case {
    const char* name;
    NetworkInterfaceDetection::MonitorFactory makeMonitor;
  };
  // Both cases share one control; the second factory returns no monitor at all.
  const Case cases[] = {
      {"no report", [control] { return std::make_unique<HeldPathMonitor>(control); }},
      {"no monitor", [] { return std::unique_ptr<platform::PathMonitor>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto detection = NetworkInterfaceDetection::createForTesting(
        {}, c.makeMonitor, std::chrono::milliseconds(1));
    const Delivery delivery = runOnThisThread(*detection, TriggeredBy::USER);
    ASSERT_EQ(delivery.results.size(), 1u);
    EXPECT_EQ(delivery.results.front(), expectedResult(true, kType, TriggeredBy::USER));
    // On giving up, the fallback true is delivered on the caller's own thread, unlike a real
    // report.
    EXPECT_EQ(delivery.threads.front(), std::this_thread::get_id());
  }

  // A report that comes after the detection gave up is not delivered a second time.
  int late = 0;
  auto detection = NetworkInterfaceDetection::createForTesting(
      {}, [control] { return std::make_unique<HeldPathMonitor>(control); },
      std::chrono::milliseconds(1));
  // late is captured by reference; it is still alive for the late report because reportAndWait()
  // blocks until the handler has run.
  detection->detect(TriggeredBy::USER, [&late](CheckResult) { ++late; });
  // detect() has already delivered the fallback before it returns.
  ASSERT_EQ(late, 1);
  control->reportAndWait(pathOf(PathStatus::satisfied, {InterfaceType::other}));
  // This detection's monitor handler has now run, yet the count stays at 1.
  EXPECT_EQ(late, 1);
}

// The system's monitor: whatever this machine's network looks like, one result comes, from the
// monitor's queue.
TEST(NetworkInterfaceDetectionTest, DeliversOnceWithTheSystemMonitor) {
  // No factory is given, so the platform's monitor is used; the expected status is taken from the
  // result itself because it depends on the machine.
  NetworkInterfaceDetection detection({});
  const Delivery delivery = runOnThisThread(detection, TriggeredBy::INIT);
  ASSERT_EQ(delivery.results.size(), 1u);
  const CheckResult& result = delivery.results.front();
  EXPECT_EQ(result, expectedResult(result.status(), kType, TriggeredBy::INIT));
  EXPECT_NE(delivery.threads.front(), std::this_thread::get_id());
}

}  // namespace
}  // namespace zentavo::sdk
