// The core end to end, without the platform layer above it: a ServiceProvider over fake platform
// objects wired to a local back end over HTTP, a manager on real queues, and fake detections.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "zentavo/shared/common/runtime/runtime.hpp"
#include "zentavo/shared/core/base_dovra_sdk_manager.hpp"
#include "zentavo/shared/core/dovra_sdk.hpp"
#include "zentavo/shared/di/service_provider.hpp"
#include "zentavo/shared/testing/core_start_setting.hpp"
#include "zentavo/test-backend/test_backend.hpp"

namespace zentavo::core {
namespace {

using testbackend::RecordedRequest;
using testbackend::Route;
using ::testing::ElementsAre;
using ::testing::Pair;

// A guard against a hang, not a measurement: every wait below normally ends in milliseconds.
constexpr auto kGuard = std::chrono::seconds(60);

const BaseLocation kFix(48.8583701, 2.2944813, 35.0F, 1700000000000, 0.0F, "Core Location");
const std::string kFixHeader =
    "LAT:48.85837;LON:2.294481;ACC:35.0;TMP:1700000000000;SPD:0.0;TYP:Core Location;FOR:true";

class HostDeviceInfo : public DeviceInfoProvider {
 public:
  // As the platform layer hands the device over: its identifier is still the empty text.
  Device device() override {
    return Device::empty().copy({.applicationBundle = std::optional<std::string>(""),
                                 .deviceSeed = "seed-1",
                                 .location = std::optional<BaseLocation>(kFix),
                                 .brand = "Linux",
                                 .model = "x86_64"});
  }
  Device fetchDeviceData() override { return device(); }
  ApplicationInfo fetchApplicationData() override { return applicationInfo(); }
  ApplicationInfo applicationInfo() override {
    return ApplicationInfo("com.example.host", "1.2.3", 0, 0);
  }
};

class HostSystem : public SystemObserver {
 public:
  std::string getAppVersion() override { return "1.2.3"; }
  BaseLocation getLocation() override { return kFix; }
  std::int64_t getFirstInstallTime() override { return 0; }
  std::int64_t getLastUpdateTime() override { return 0; }
  OSType getOS() override { return OSType::IOS; }
};

class Foreground : public ForegroundObserver {
 public:
  bool inForeground() override { return true; }
};

// A detection that finds what it is told at once.
class InstantDetection : public CheckOperation {
 public:
  InstantDetection(CheckType type, bool status) : type_(type), status_(status) {}
  CheckType type() const override { return type_; }
  const Configurations& configurations() const override { return configurations_; }
  void detect(TriggeredBy triggeredBy, Completion completion) override {
    completion(CheckResult(status_, type_, std::nullopt, 0, triggeredBy));
  }

 private:
  CheckType type_;
  bool status_;
  Configurations configurations_;
};

// Notes the first verdict or failure and the thread it arrived on.
class VerdictObserver : public FraudulentCheckObserver {
 public:
  void onSuccess(Action action, const std::string& signature) override {
    settle(std::string(toString(action)) + "/" + signature);
  }
  void onError(const Failure& error) override { settle("error " + error.toString()); }

  std::future<std::pair<std::string, std::thread::id>> verdict() { return promise_.get_future(); }

 private:
  void settle(std::string text) {
    std::lock_guard lock(mutex_);
    if (!settled_) {
      settled_ = true;
      promise_.set_value({std::move(text), std::this_thread::get_id()});
    }
  }

  std::mutex mutex_;
  bool settled_ = false;  // guarded by mutex_
  std::promise<std::pair<std::string, std::thread::id>> promise_;
};

// The names of the identity headers in the order they were sent, with their values.
std::vector<std::pair<std::string, std::string>> identityHeaders(const RecordedRequest& request) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const auto& [name, value] : request.headers) {
    if (name == "X-DeviceLastLocation" || name == "X-DeviceId" || name == "X-UserId")
      found.emplace_back(name, value);
  }
  return found;
}

// The requests of `route` that carried a bearer token: the first call of a client without a stored
// token is refused once and sent again with the token it then fetches.
std::vector<RecordedRequest> authorized(const testbackend::TestBackend& backend, Route route) {
  std::vector<RecordedRequest> found;
  for (auto& request : backend.requests(route)) {
    if (request.header("Authorization"))
      found.push_back(std::move(request));
  }
  return found;
}

// One start of the SDK's core in a process: its queues, container, facade and manager.
class CoreRun {
 public:
  CoreRun(const testbackend::TestBackend& backend, std::string userId) {
    runtime_.startMainThread();
    const Dispatchers& queues = runtime_.dispatchers();
    facade_ = std::make_unique<DovraSdk>(queues.global());
    provider_ = std::make_shared<ServiceProvider>(queues.workers());
    provider_->init(backend.baseUrl(), "key-1", "com.example.host", "1.2.3",
                    OAuth2Credentials::from("client-1", "secret-1", backend.tokenUrl()),
                    std::make_shared<HostSystem>(), std::make_shared<Foreground>(),
                    std::make_shared<HostDeviceInfo>());
    SetUserIdParams params{std::move(userId)};
    auto stored =
        asio::co_spawn(queues.main(), provider_->setUserIdUseCase()->invoke(std::move(params)),
                       asio::use_future)
            .get();
    EXPECT_TRUE(stored.has_value());
    manager_ = std::make_shared<BaseDovraSdkManager>(queues);
    manager_->setSharedProvider(provider_);
  }
  ~CoreRun() { runtime_.stop(); }

  // Registers, adds a detection per check the back end asked for and runs the INIT pass with the
  // observer subscribed; gives the verdict and the thread it arrived on.
  std::pair<std::string, std::thread::id> registerAndPass(
      const std::vector<std::pair<CheckType, bool>>& findings) {
    auto observer = std::make_shared<VerdictObserver>();
    auto verdict = observer->verdict();
    std::promise<std::vector<CheckType>> registered;
    auto manager = manager_;
    manager_->initialize(*facade_, [&registered, manager, findings](const auto& checks) {
      std::vector<CheckType> types;
      for (const auto& check : checks) {
        bool status = true;
        for (const auto& [type, found] : findings) {
          if (type == check.checkType())
            status = found;
        }
        manager->operations().push_back(
            std::make_shared<InstantDetection>(check.checkType(), status));
        types.push_back(check.checkType());
      }
      registered.set_value(std::move(types));
    });
    auto registration = registered.get_future();
    if (registration.wait_for(kGuard) != std::future_status::ready)
      return {"registration never ended", {}};
    registeredTypes = registration.get();

    facade_->subscribe(observer);
    for (bool stored = false; !stored;) {
      stored =
          asio::post(mainQueue(), asio::use_future([manager] { return manager->hasObservers(); }))
              .get();
    }
    asio::post(mainQueue(), [manager] { manager->detectAll(TriggeredBy::INIT); });
    if (verdict.wait_for(kGuard) != std::future_status::ready)
      return {"no verdict", {}};
    return verdict.get();
  }

  std::thread::id mainThreadId() {
    return asio::post(mainQueue(), asio::use_future([] { return std::this_thread::get_id(); }))
        .get();
  }

  std::vector<CheckType> registeredTypes;

 private:
  asio::any_io_executor mainQueue() const { return runtime_.dispatchers().main(); }

  Runtime runtime_{std::make_shared<SystemClock>(), 4, 2};
  // Goes before the queues: closing its channels drops the subscriptions' waiting completions,
  // which hand themselves back to the main queue.
  std::unique_ptr<DovraSdk> facade_;
  std::shared_ptr<ServiceProvider> provider_;
  std::shared_ptr<BaseDovraSdkManager> manager_;
};

TEST(CoreEndToEndTest, RegistersStoresTheIdentifierSendsAPassAndDeliversTheVerdict) {
  core::testing::CoreStartSetting setting;
  auto config = core::testing::CoreStartSetting::backendConfig(
      {"JAILBREAK_SANDBOX", "TRANSPORT_VPN", "NOT_A_CHECK"});
  config.deviceId = "device-42";
  config.action = "MONITOR";
  testbackend::TestBackend backend(config);

  {
    CoreRun run(backend, "user-7");
    const auto [verdict, thread] =
        run.registerAndPass({{CheckType::TRANSPORT_VPN, false}, {CheckType::OTHER, true}});
    EXPECT_EQ(verdict, "MONITOR/ticket-1");
    EXPECT_EQ(thread, run.mainThreadId());
    EXPECT_THAT(run.registeredTypes, ElementsAre(CheckType::JAILBREAK_SANDBOX,
                                                 CheckType::TRANSPORT_VPN, CheckType::OTHER));
  }
  EXPECT_TRUE(
      std::filesystem::exists(setting.dataFolder.path() / "databases" / "Zentavo.Database.db"));
  EXPECT_TRUE(setting.platform->fakeKeychain().item("com.tandrel.shared.settings", "accessToken"));

  const auto registers = authorized(backend, Route::Register);
  const auto checks = authorized(backend, Route::Check);
  ASSERT_EQ(registers.size(), 1U);
  ASSERT_EQ(checks.size(), 1U);
  EXPECT_THAT(identityHeaders(registers[0]),
              ElementsAre(Pair("X-DeviceLastLocation", kFixHeader), Pair("X-DeviceId", ""),
                          Pair("X-UserId", "user-7")));
  EXPECT_THAT(identityHeaders(checks[0]),
              ElementsAre(Pair("X-DeviceLastLocation", kFixHeader), Pair("X-DeviceId", "device-42"),
                          Pair("X-UserId", "user-7")));
  const auto sent = nlohmann::json::parse(checks[0].body).at("checks");
  std::vector<std::string> results;
  for (const auto& result : sent) {
    results.push_back(result.at("check_type").get<std::string>() + " " +
                      result.at("status").get<std::string>() + " " +
                      result.at("triggered_by").get<std::string>());
  }
  EXPECT_THAT(results, ElementsAre("JAILBREAK_SANDBOX OK INIT", "TRANSPORT_VPN NOT_OK INIT",
                                   "OTHER OK INIT"));

  // A later start in the same data folder registers under the stored identifier.
  {
    CoreRun run(backend, "");
    EXPECT_EQ(run.registerAndPass({}).first, "MONITOR/ticket-2");
  }
  const auto laterRegisters = authorized(backend, Route::Register);
  const auto laterChecks = authorized(backend, Route::Check);
  ASSERT_EQ(laterRegisters.size(), 2U);
  ASSERT_EQ(laterChecks.size(), 2U);
  EXPECT_THAT(
      identityHeaders(laterRegisters[1]),
      ElementsAre(Pair("X-DeviceLastLocation", kFixHeader), Pair("X-DeviceId", "device-42")));
  EXPECT_THAT(identityHeaders(laterChecks[1]), ElementsAre(Pair("X-DeviceLastLocation", kFixHeader),
                                                           Pair("X-DeviceId", "device-42")));
}

}  // namespace
}  // namespace zentavo::core
