// A token endpoint that grants a token which cannot go out as a header value: the start that
// received it fails like any start whose refresh got nothing, and the next start in the same data
// folder registers with a new token instead of failing before it sends anything.

#include <gtest/gtest.h>

#include <memory>

#include "tests/core_run.hpp"
#include "zentavo/shared/testing/core_start_setting.hpp"

namespace zentavo::reliability {
namespace {

using testbackend::Answer;
using testbackend::Route;

TEST(UnusableTokenStartsTest, TheNextStartRegistersWithANewToken) {
  core::testing::CoreStartSetting setting;
  auto config = core::testing::CoreStartSetting::backendConfig({"JAILBREAK_SANDBOX"});
  testbackend::TestBackend backend(config);
  backend.script(Route::Token, Answer::token("tok\r\nX-Injected: 1"));

  {
    auto observer = std::make_shared<CountingObserver>();
    CoreRun run(backend);
    run.start(observer);
    ASSERT_TRUE(observer->waitFor(1));
    EXPECT_EQ(observer->verdicts(), 0U) << observer->deliveries().front();
  }
  for (int start = 0; start < 2; ++start) {
    auto observer = std::make_shared<CountingObserver>();
    CoreRun run(backend);
    run.start(observer);
    ASSERT_TRUE(observer->waitFor(1));
    EXPECT_EQ(observer->verdicts(), 1U) << observer->deliveries().front();
  }
  // One new token for both later starts: the second read the first's from the store.
  EXPECT_EQ(backend.grantedTokens(), std::vector<std::string>{"token-1"});
}

}  // namespace
}  // namespace zentavo::reliability
