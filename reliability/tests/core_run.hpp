#pragma once

// One start of the SDK's core against a local back end, as a host would make it: its own queues,
// the core's ServiceProvider over fake platform objects (the database is a real file in the data
// folder that the fake file manager names), a command facade and a manager whose registration
// callback adds one detection per check the back end asked for and runs the INIT pass. The
// back-end client goes through a libcurl transport made here, so that a test can shorten its
// time-outs. Destroying the run stops its queues and lets every object of the core go.
//
// Construct, start and destroy it on the test's thread; the observers are called on the run's
// main queue.

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "zentavo/network-contract/backend/client/http/curl_http_engine.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"
#include "zentavo/shared/core/base_dovra_sdk_manager.hpp"
#include "zentavo/shared/core/dovra_sdk.hpp"
#include "zentavo/shared/di/service_provider.hpp"
#include "zentavo/test-backend/test_backend.hpp"

namespace zentavo::reliability {

// A guard against a hang, not a measurement: the waits below normally end in milliseconds.
constexpr auto kGuard = std::chrono::seconds(90);

class HostDeviceInfo : public core::DeviceInfoProvider {
 public:
  core::Device device() override {
    return core::Device::empty().copy({.applicationBundle = std::optional<std::string>(""),
                                       .deviceSeed = "seed-1",
                                       .brand = "Linux",
                                       .model = "x86_64"});
  }
  core::Device fetchDeviceData() override { return device(); }
  core::ApplicationInfo fetchApplicationData() override { return applicationInfo(); }
  core::ApplicationInfo applicationInfo() override {
    return core::ApplicationInfo("com.example.host", "1.2.3", 0, 0);
  }
};

class HostSystem : public core::SystemObserver {
 public:
  std::string getAppVersion() override { return "1.2.3"; }
  core::BaseLocation getLocation() override { return core::BaseLocation::empty(); }
  std::int64_t getFirstInstallTime() override { return 0; }
  std::int64_t getLastUpdateTime() override { return 0; }
  core::OSType getOS() override { return core::OSType::IOS; }
};

class Foreground : public core::ForegroundObserver {
 public:
  bool inForeground() override { return true; }
};

// A runtime detection that finds nothing, on the worker that runs it, in every pass.
class QuietDetection : public core::CheckOperation {
 public:
  explicit QuietDetection(core::CheckType type) : type_(type) {}
  core::CheckType type() const override { return type_; }
  const core::Configurations& configurations() const override { return configurations_; }
  bool runtimeCheck() const override { return true; }
  void detect(core::TriggeredBy triggeredBy, Completion completion) override {
    completion(core::CheckResult(false, type_, std::nullopt, 0, triggeredBy));
  }

 private:
  core::CheckType type_;
  core::Configurations configurations_;
};

// Counts what the core delivers: verdicts ("SAFE/ticket-3") and public failures
// ("error NotInitialized"), in the order they arrive.
class CountingObserver : public core::FraudulentCheckObserver {
 public:
  void onSuccess(core::Action action, const std::string& signature) override {
    note(std::string(core::toString(action)) + "/" + signature, true);
  }
  void onError(const core::Failure& error) override { note("error " + error.toString(), false); }

  // Waits until `count` deliveries have arrived in all; false when the guard runs out first.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, kGuard, [&] { return deliveries_.size() >= count; });
  }
  std::vector<std::string> deliveries() const {
    std::lock_guard lock(mutex_);
    return deliveries_;
  }
  std::size_t verdicts() const {
    std::lock_guard lock(mutex_);
    return verdicts_;
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return deliveries_.size();
  }

 private:
  void note(std::string text, bool verdict) {
    {
      std::lock_guard lock(mutex_);
      deliveries_.push_back(std::move(text));
      verdicts_ += verdict ? 1 : 0;
    }
    arrived_.notify_all();
  }

  mutable std::mutex mutex_;  // guards deliveries_ and verdicts_
  std::condition_variable arrived_;
  std::vector<std::string> deliveries_;
  std::size_t verdicts_ = 0;
};

struct CoreRunOptions {
  std::size_t workerThreads = 4;
  client::HttpEngineSettings transport;
  std::string apiKey = "key-1";
  std::string clientId = "client-1";
  std::string clientSecret = "secret-1";
  // The test runs the main queue (runtime().runMainQueueFor()) instead of a thread of the run.
  bool hostRunsMainQueue = false;
};

class CoreRun {
 public:
  CoreRun(const testbackend::TestBackend& backend, CoreRunOptions options = {})
      : runtime_(std::make_shared<core::SystemClock>(), options.workerThreads, 2) {
    if (!options.hostRunsMainQueue)
      runtime_.startMainThread();
    const core::Dispatchers& queues = runtime_.dispatchers();
    facade_ = std::make_unique<core::DovraSdk>(queues.global());
    provider_ = std::make_shared<core::ServiceProvider>(queues.workers());
    provider_->setHttpEngineForTesting(std::make_shared<client::CurlHttpEngine>(options.transport));
    provider_->init(
        backend.baseUrl(), options.apiKey, "com.example.host", "1.2.3",
        core::OAuth2Credentials::from(options.clientId, options.clientSecret, backend.tokenUrl()),
        std::make_shared<HostSystem>(), std::make_shared<Foreground>(),
        std::make_shared<HostDeviceInfo>());
    manager_ = std::make_shared<core::BaseDovraSdkManager>(queues);
    manager_->setSharedProvider(provider_);
  }
  ~CoreRun() { runtime_.stop(); }
  CoreRun(const CoreRun&) = delete;
  CoreRun& operator=(const CoreRun&) = delete;

  // Subscribes `observer`, then starts the manager: the registration's end reaches the observer
  // once, as the INIT pass's verdict or failure, or as NotInitialized when it failed.
  void start(std::shared_ptr<core::FraudulentCheckObserver> observer) {
    // What the facade's subscribe() does later on the global queue, done before the manager
    // subscribes: its subscription then receives the observer before the registration can end.
    asio::co_spawn(runtime_.dispatchers().global(),
                   facade_->subscriptionChannel().send(std::move(observer)), asio::use_future)
        .get();
    std::weak_ptr<core::BaseDovraSdkManager> weak = manager_;
    manager_->initialize(
        *facade_, [weak](const std::vector<core::CheckWithConfigurations>& checks) {
          auto manager = weak.lock();
          if (!manager)
            return;
          for (const auto& check : checks)
            manager->operations().push_back(std::make_shared<QuietDetection>(check.checkType()));
          manager->detectAll(core::TriggeredBy::INIT);
        });
  }

  // A host's check request: a pass whose outcome reaches `observer`.
  void check(std::shared_ptr<core::FraudulentCheckObserver> observer) {
    facade_->check(std::move(observer));
  }

  core::Runtime& runtime() { return runtime_; }

 private:
  core::Runtime runtime_;
  // Goes before the queues: closing its channels drops the subscriptions' waiting completions,
  // which hand themselves back to the main queue.
  std::unique_ptr<core::DovraSdk> facade_;
  std::shared_ptr<core::ServiceProvider> provider_;
  std::shared_ptr<core::BaseDovraSdkManager> manager_;
};

}  // namespace zentavo::reliability
