/*
 * Checks the SDK's public types and host hooks: SDKError's text names in enumerator order and the
 * exact lookup back from them, ActionType's case names, the exported version symbols, bundle info
 * set in code, and delivery of posted application notifications. The notification test is the only
 * one that needs an order of calls: observers are added, notifications are posted, and only a run
 * of the main queue delivers them.
 */
#include "zentavo/ZentavoSDK/ZentavoSDK.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_set>

#include "util/main_queue.hpp"
#include "zentavo/platform/bundle.hpp"

namespace zentavo::sdk {
namespace {

TEST(SDKErrorTest, RawValuesAreTheCaseNamesInOrderAndLookUpExactly) {
  const std::vector<std::string> names{"networkConnection",
                                       "serverError",
                                       "locationPermissionUnknown",
                                       "locationPermissionNotDetermined",
                                       "locationPermissionDenied",
                                       "locationServicesDisabled",
                                       "locationNotAvailable",
                                       "notInitialized",
                                       "unknownError",
                                       "unknownApiError",
                                       "noActiveApiKey",
                                       "noRecipeFoundFailure",
                                       "noChecksAvailableFailure",
                                       "emptyCheckConfigurationFailure",
                                       "cannotNavigateToProcMapsFailure"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Assumes the enumerators count up from zero in the order of names, so each index stands for
    // one case.
    const auto error = static_cast<SDKError>(i);
    EXPECT_EQ(rawValue(error), names[i]);
    // Each name must map back to the same case, so the loop checks both directions.
    EXPECT_EQ(sdkErrorFromRawValue(names[i]), error);
  }
  EXPECT_EQ(sdkErrorFromRawValue("notInitialized"), SDKError::notInitialized);
  // Lookup is exact: a name that differs only in case, or an empty one, gives nullopt.
  EXPECT_EQ(sdkErrorFromRawValue("NotInitialized"), std::nullopt);
  EXPECT_EQ(sdkErrorFromRawValue(""), std::nullopt);
  // Two equal values collapse to one element, which needs a std::hash for SDKError and equality on
  // it.
  EXPECT_EQ(std::unordered_set<SDKError>({SDKError::serverError, SDKError::serverError}).size(),
            1u);
}

TEST(ActionTypeTest, CasesInOrder) {
  const std::vector<std::string> names{"block", "limitAccess", "monitor", "notSafe", "safe"};
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(caseName(static_cast<ActionType>(i)), names[i]);
}

TEST(VersionTest, VersionSymbols) {
  EXPECT_EQ(ZentavoSDKVersionNumber, 3.0);
  EXPECT_STREQ(reinterpret_cast<const char*>(ZentavoSDKVersionString),
               "@(#)PROGRAM:ZentavoSDK  PROJECT:ZentavoSDK-3\n");
}

TEST(HostHooksTest, BundleInfoSetInCodeReplacesTheMainBundlesDictionary) {
  // The four fields give the bundle identifier, short version, version and queried URL schemes, in
  // the order checked below.
  setBundleInfo({"com.example.host", "2.1", "", {"cydia"}});
  auto bundle = platform::mainBundle();
  EXPECT_EQ(bundle->bundleIdentifier(), "com.example.host");
  EXPECT_EQ(bundle->shortVersion(), "2.1");
  EXPECT_EQ(bundle->version(), std::nullopt);  // an empty text leaves the key out
  EXPECT_EQ(bundle->queriedUrlSchemes(), std::vector<std::string>{"cydia"});
  // Puts the main bundle back so the info set here does not carry over into other tests.
  platform::resetMainBundleForTesting();
}

TEST(HostHooksTest, TheHostsNotificationsReachObserversOnTheMainQueueItRuns) {
  std::vector<std::string> heard;
  auto center = defaultNotificationCenter();
  auto active = center->addObserver(platform::UIApplicationDidBecomeActiveNotification, [&] {
    heard.push_back("active");
    if (heard.size() == 3)
      stopMainQueue();
  });
  auto resign = center->addObserver(platform::UIApplicationWillResignActiveNotification,
                                    [&] { heard.push_back("resign"); });
  postWillResignActive();
  postDidBecomeActive();
  postDidBecomeActive();
  EXPECT_TRUE(heard.empty());  // nothing is delivered before the main queue runs

  // The run returns only after stopMainQueue is called inside the third delivery, so all three
  // posts are heard by then, in the order they were posted.
  EXPECT_TRUE(runMainQueue());
  EXPECT_EQ(heard, (std::vector<std::string>{"resign", "active", "active"}));
  // Removing both observers keeps later posts from reaching lambdas that hold a reference to the
  // local `heard`.
  center->removeObserver(active);
  center->removeObserver(resign);
}

}  // namespace
}  // namespace zentavo::sdk
