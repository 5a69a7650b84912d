/*
 * Shared fixture for the core manager tests. ManagerTest builds a BaseDovraSdkManager on the
 * queues of DrivenQueues, with a provider whose use cases and platform services are fakes.
 * Recording sinks and log writers share one LogJournal, so a test can read back, in order, what
 * the manager logged. FakeOperation is a detection whose runs either complete at once or wait in a
 * queue until the test completes them, which lets tests control timing and overlap. A test calls
 * makeManager, then initialize, then drives the queues by hand.
 */
#pragma once

// A manager wired to fakes, on queues that the test drives itself and a clock in virtual time.

#include "zentavo/shared/common/exceptions/failure.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/core/base_dovra_sdk_manager.hpp"
#include "zentavo/shared/testing/driven_queues.hpp"
#include "zentavo/shared/testing/fake_use_cases.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

#include <gtest/gtest.h>
#include <asio/io_context.hpp>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zentavo::core::testing {

struct ObserverCall {
  std::string kind;  // "success" or "error"
  std::string detail;
  bool operator==(const ObserverCall&) const = default;
};

class RecordingObserver : public FraudulentCheckObserver {
 public:
  void onSuccess(Action action, const std::string& signature) override {
    // Success is recorded as the action's text and the signature joined by '/', so one comparison
    // checks both.
    calls.push_back({"success", std::string(toString(action)) + "/" + signature});
  }
  void onError(const Failure& error) override {
    calls.push_back({"error", std::string(error.toString())});
  }
  std::vector<ObserverCall> calls;
};

class FakeForeground : public ForegroundObserver {
 public:
  bool inForeground() override { return foreground; }
  bool foreground = true;
};

class FakeDeviceInfo : public DeviceInfoProvider {
 public:
  Device fetchDeviceData() override { return Device::empty(); }
  Device device() override { return Device::empty(); }
  ApplicationInfo fetchApplicationData() override { return applicationInfo(); }
  ApplicationInfo applicationInfo() override { return ApplicationInfo("pkg", "1.0", 0, 0); }
};

class FakeProvider : public BaseServiceProvider {
 public:
  using BaseServiceProvider::BaseServiceProvider;
  // Services these tests do not use come back null; the log sink is the one real service here.
  std::shared_ptr<db::SqlDriver> sqlDriver() const override { return nullptr; }
  std::shared_ptr<platform::Reachability> networkConnectionDetector() const override {
    return nullptr;
  }
  std::shared_ptr<DovraLogSink> logger() const override { return sink; }
  std::shared_ptr<client::SettingsStore> settings() const override { return nullptr; }
  std::shared_ptr<DovraLogSink> sink;
};

// A detection whose runs the test completes by hand (or at once, with `immediate`).
class FakeOperation : public CheckOperation {
 public:
  FakeOperation(CheckType type, bool runtime) : type_(type), runtime_(runtime) {}
  CheckType type() const override { return type_; }
  const Configurations& configurations() const override { return configurations_; }
  bool runtimeCheck() const override { return runtime_; }
  void detect(TriggeredBy triggeredBy, Completion completion) override {
    // The counter is incremented before the throw check, so a run that throws is counted too.
    ++runs;
    if (throws)
      throw std::runtime_error("probe exploded");
    if (immediate) {
      completion(CheckResult(true, type_, std::nullopt, 0, triggeredBy));
    } else {
      pending.emplace_back(triggeredBy, std::move(completion));
    }
  }
  // Completes the oldest (or newest) waiting run.
  void complete(bool status, bool newest = false) {
    // At least one run must be waiting. The entry is moved out and popped before its completion is
    // called, so a completion that starts a new run finds the queue already updated.
    auto run = newest ? std::move(pending.back()) : std::move(pending.front());
    newest ? pending.pop_back() : pending.pop_front();
    run.second(CheckResult(status, type_, std::nullopt, 0, run.first));
  }

  bool immediate = true;
  bool throws = false;
  // Atomic, so it can be read from a thread other than the one running detect.
  std::atomic<int> runs = 0;
  // Each waiting run keeps the trigger it was started with, and complete copies that trigger into
  // the result.
  std::deque<std::pair<TriggeredBy, Completion>> pending;

 private:
  CheckType type_;
  bool runtime_;
  Configurations configurations_;
};

class ManagerTest : public ::testing::Test, protected DrivenQueues {
 protected:
  ManagerTest() {
    provider_->setForegroundObserver(foreground_);
    provider_->setDeviceInfoProvider(std::make_shared<FakeDeviceInfo>());
    provider_->setRegisterHardwareUseCase(register_);
    provider_->setSendChecksForActionUseCase(send_);
    provider_->setSetUserIdUseCase(setUserId_);
    provider_->sink = std::make_shared<RecordingSink>("sink", journal_);
    // The sink and the global log writer both record into journal_ and are told apart by writer
    // name; logLines keeps only "log".
    Log::install(std::make_shared<RecordingWriter<>>("log", journal_));
  }
  // Removes the writers installed above, so later tests do not log into this fixture's journal.
  ~ManagerTest() override { Log::removeAll(); }

  std::shared_ptr<BaseDovraSdkManager> makeManager() {
    auto manager = std::make_shared<BaseDovraSdkManager>(dispatchers_);
    manager->setSharedProvider(provider_);
    return manager;
  }

  // Initialises `manager`; the registration callback appends `toAdd` and asks for the INIT pass.
  void initialize(const std::shared_ptr<BaseDovraSdkManager>& manager,
                  std::vector<std::shared_ptr<CheckOperation>> toAdd = {}) {
    // Operations are appended before detectAll, so the INIT pass covers them; registered_ keeps
    // each list of checks the callback was given.
    manager->initialize(facade_, [this, manager, toAdd](const auto& checks) {
      registered_.push_back(checks);
      for (const auto& operation : toAdd)
        manager->operations().push_back(operation);
      manager->detectAll(TriggeredBy::INIT);
    });
  }

  // The texts the manager logged, "LEVEL text", in order (one writer's view).
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : journal_->entries()) {
      if (entry.writer != "log")
        continue;
      // Names are looked up by the level's numeric value, so this relies on the levels being
      // numbered from zero in this order; a message without text prints as null.
      static const char* const kNames[] = {"VERBOSE", "DEBUG", "INFO",
                                           "WARNING", "ERROR", "ASSERT"};
      lines.push_back(std::string(kNames[static_cast<int>(entry.message.level)]) + " " +
                      entry.message.text.value_or("null"));
    }
    return lines;
  }

  // Initialised from the DrivenQueues base, which is constructed before any member.
  Dispatchers dispatchers_ = dispatchers();
  DovraSdk facade_{global_.get_executor()};
  std::shared_ptr<LogJournal> journal_ = std::make_shared<LogJournal>();
  std::shared_ptr<FakeForeground> foreground_ = std::make_shared<FakeForeground>();
  std::shared_ptr<FakeRegister> register_ = std::make_shared<FakeRegister>(workers_.get_executor());
  std::shared_ptr<FakeSend> send_ = std::make_shared<FakeSend>(workers_.get_executor());
  std::shared_ptr<FakeSetUserId> setUserId_ =
      std::make_shared<FakeSetUserId>(workers_.get_executor());
  std::shared_ptr<FakeProvider> provider_ = std::make_shared<FakeProvider>(workers_.get_executor());
  std::vector<std::vector<CheckWithConfigurations>> registered_;
};

}  // namespace zentavo::core::testing
