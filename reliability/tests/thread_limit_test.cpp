// A process that cannot give the SDK its threads (a thread limit, a container's pid limit): the
// start says why, check() answers notInitialized, nothing reaches the host as an exception, and a
// later start, once threads can be had, runs as any other.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "tests/process_resources.hpp"
#include "zentavo/ZentavoSDK/ZentavoSDK.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"
#include "zentavo/shared/common/runtime/thread_start_failure.hpp"
#include "zentavo/shared/testing/core_start_setting.hpp"

namespace zentavo::reliability {
namespace {

using core::testing::CoreStartSetting;
using testbackend::TestBackend;

constexpr auto kVerdictGuard = std::chrono::seconds(60);

sdk::InitializeStatus start(const TestBackend& backend) {
  return sdk::DovraSDK::sharedDovraSDK().initialize(backend.baseUrl(), CoreStartSetting::kApiKey,
                                                    backend.tokenUrl(), CoreStartSetting::kClientId,
                                                    CoreStartSetting::kClientSecret);
}

TEST(ThreadLimitTest, AStartWithoutThreadsSaysWhyAndALaterStartRuns) {
  // The SDK's engine outlives the test; so do the data folder and platform it was made on.
  static CoreStartSetting* const setting = new CoreStartSetting();
  (void)setting;
  TestBackend backend(CoreStartSetting::backendConfig({"JAILBREAK_SANDBOX"}));
  sdk::startMainThread();
  const auto before = ProcessResources::now();

  // The fifth of the runtime's threads cannot be had: the four started before it end again.
  core::failThreadStartsForTesting(1, 4);
  const sdk::InitializeStatus refused = start(backend);
  EXPECT_FALSE(refused.started);
  EXPECT_EQ(refused.message, "cannot start the SDK's threads: Resource temporarily unavailable");
  EXPECT_EQ(ProcessResources::now().threads, before.threads);

  std::optional<sdk::CheckOutcome> answer;
  sdk::DovraSDK::sharedDovraSDK().check([&](sdk::CheckOutcome outcome) { answer = outcome; });
  ASSERT_TRUE(answer.has_value()) << "check() must answer before it returns";
  ASSERT_FALSE(answer->has_value());
  EXPECT_EQ(answer->error(), sdk::SDKError::notInitialized);

  const sdk::InitializeStatus started = start(backend);
  ASSERT_TRUE(started.started) << started.message;
  auto verdict = std::make_shared<std::promise<sdk::CheckOutcome>>();
  auto arrived = verdict->get_future();
  sdk::DovraSDK::sharedDovraSDK().check([verdict, first = true](sdk::CheckOutcome outcome) mutable {
    if (std::exchange(first, false))
      verdict->set_value(std::move(outcome));
  });
  ASSERT_EQ(arrived.wait_for(kVerdictGuard), std::future_status::ready);
  const sdk::CheckOutcome outcome = arrived.get();
  ASSERT_TRUE(outcome.has_value()) << sdk::rawValue(outcome.error());
  EXPECT_EQ(outcome->actionType(), sdk::ActionType::safe);
}

// The shipped library in zentavo-host, with too little address space for the stacks of the
// SDK's threads: the host hears why the SDK did not start and ends as it does for any refusal,
// not by an abort. (A sanitizer's runtime cannot work under such a limit at all.)
TEST(ThreadLimitTest, TheHostUnderAnAddressSpaceLimitHearsWhyTheSdkDidNotStart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime needs more address space than the limit leaves";
#endif
  platform::testing::TemporaryDirectory root;
  writeHostBundleInfo(root.path() / "info.json");
  TestBackend backend(hostBackendConfig());
  std::vector<std::string> argv = hostArguments(backend, "30");
  argv.insert(argv.begin(), {"/bin/sh", "-c", "ulimit -v 100000 && exec \"$0\" \"$@\""});
  ChildProcess host(argv, hostEnvironment(root.path() / "data", root.path() / "info.json"),
                    /*withStandardError=*/true);
  ASSERT_TRUE(host.started());
  const std::vector<std::string> lines = host.remainingLines();
  const int status = host.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_THAT(lines, ::testing::Contains(::testing::HasSubstr(
                         "cannot start the SDK's threads: Resource temporarily unavailable")));
}

}  // namespace
}  // namespace zentavo::reliability
