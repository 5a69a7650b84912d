/*
 * Checks the detection that asks the application, one URL at a time, whether a package URL can be
 * opened, and reports false at the first one that can. A fake application opens URLs by their
 * scheme and records every URL it was asked about, which shows where the detection stopped. Two
 * further tests use the system's own open check: a desktop entry in a temporary XDG data folder
 * declares a scheme handler, and the main bundle's info dictionary lists the queried schemes. The
 * bundle is reset after each of those tests.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "detections/root/jailbreak_uri_schemes_detection.hpp"
#include "tests/detections/run_detection.hpp"
#include "zentavo/platform/bundle.hpp"
#include "zentavo/platform/testing/fake_application.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::sdk {
namespace {

using core::CheckType;
using core::TriggeredBy;
using platform::testing::FakeApplication;
using sdk::testing::expectedResult;
using sdk::testing::runDetection;

constexpr auto kUriSchemesType = CheckType::JAILBREAK_URI_SCHEMES_DETECTION;

// The order in which the detection asks; the cydia scheme appears twice, so only its first URL can
// be the one that ends the scan.
const std::vector<std::string> kPackageUrls = {
    "sileo://package/org.coolstar.sileo", "cydia://package/com.saurik.cydia",
    "zbra://package/com.apptapp.Zebra", "filza://package/com.tigisoftware.filza",
    "cydia://package/libactivator"};

TEST(JailbreakURISchemesDetectionTest, TheFirstURLThatCanBeOpenedEndsTheTest) {
  struct Case {
    std::set<std::string> openable;
    bool status;
    std::size_t asked;
  };
  // The third field is the position of the first URL whose scheme is openable: sileo ends the scan
  // at 1, cydia at 2, zbra at 3, filza at 4. Schemes outside the list, such as http, let all 5 be
  // asked and give true.
  const Case cases[] = {
      {{}, true, 5},         {{"http", "https"}, true, 5}, {{"sileo", "filza"}, false, 1},
      {{"cydia"}, false, 2}, {{"zbra"}, false, 3},         {{"filza"}, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.openable));
    auto application = std::make_shared<FakeApplication>(c.openable);
    // The configuration map does not change the package URL list.
    JailbreakURISchemesDetection detection({{"ignored", "map"}}, application);
    EXPECT_EQ(detection.packageURLs(), kPackageUrls);
    EXPECT_EQ(runDetection(detection, TriggeredBy::INIT),
              expectedResult(c.status, kUriSchemesType, TriggeredBy::INIT));
    EXPECT_EQ(application->askedUrls(),
              std::vector<std::string>(kPackageUrls.begin(), kPackageUrls.begin() + c.asked));
  }
}

TEST(JailbreakURISchemesDetectionTest, PassesOverTextsThatAreNotURLs) {
  auto application = std::make_shared<FakeApplication>(std::set<std::string>{"filza"});
  // The replacement list holds an empty text, a URL with a space and a scheme that starts with a
  // digit; none of them is asked about, and only the last entry reaches the application.
  const auto detection = JailbreakURISchemesDetection::createForTesting(
      {}, application, {"", "filza://a b", "1filza://x", "filza://package/x"});
  EXPECT_EQ(runDetection(*detection, TriggeredBy::USER),
            expectedResult(false, kUriSchemesType, TriggeredBy::USER));
  EXPECT_EQ(application->askedUrls(), std::vector<std::string>{"filza://package/x"});
}

// The system's open-URL test: a desktop entry in a temporary XDG data folder declares the filza
// scheme handler; the detection sees it only when the bundle declares the scheme as queried.
TEST(JailbreakURISchemesDetectionTest, SeesAnInstalledHandlerOfADeclaredScheme) {
  platform::testing::TemporaryDirectory data;
  platform::testing::TemporaryDirectory emptyData;
  // XDG_DATA_HOME points at the folder with the entry, and XDG_DATA_DIRS at an empty one, so no
  // handler installed on the host can answer.
  std::filesystem::create_directories(data.path() / "applications");
  std::ofstream(data.path() / "applications" / "files.desktop")
      << "[Desktop Entry]\nType=Application\nName=Files\nExec=files %u\n"
         "MimeType=inode/directory;x-scheme-handler/filza;\n";
  platform::testing::ScopedEnvironment environment;
  environment.set("XDG_DATA_HOME", data.path().string())
      .set("XDG_DATA_DIRS", emptyData.path().string());

  struct Case {
    std::vector<std::string> queried;
    bool status;
  };
  // The installed handler is for filza, so only the list that declares filza sees it; without it,
  // and with no list at all, the status stays true.
  const Case cases[] = {
      {{"sileo", "cydia", "zbra", "filza"}, false},
      {{"sileo", "cydia", "zbra"}, true},
      {{}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.queried));
    platform::InfoDictionary info;
    info.set(std::string(platform::Bundle::kQueriedUrlSchemesKey), c.queried);
    platform::setMainBundleInfoDictionary(info);
    JailbreakURISchemesDetection detection({});
    EXPECT_EQ(runDetection(detection, TriggeredBy::INIT),
              expectedResult(c.status, kUriSchemesType, TriggeredBy::INIT));
  }
  // Later tests must not see this test's info dictionary.
  platform::resetMainBundleForTesting();
}

// URL schemes are case-insensitive under every locale of the host: under tr_TR.UTF-8 the C
// library's tolower() keeps "I" as it is, so a declared "CYDIA" must still meet an installed
// handler of "cydia", and a handler of "CYDIA" the declared "cydia".
TEST(JailbreakURISchemesDetectionTest, MatchesSchemesWithoutRegardToCaseUnderATurkishLocale) {
  // The name is copied at once, because setlocale() returns storage that the next call may
  // overwrite.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr)
    GTEST_SKIP() << "the locale tr_TR.UTF-8 is not generated here (scripts/install-deps.sh)";
  // Restores the locale on every way out of the test, failed assertions included.
  struct RestoreLocale {
    std::string name;
    ~RestoreLocale() { std::setlocale(LC_ALL, name.c_str()); }
  } restore{previous};

  struct Case {
    std::string queried;
    std::string handled;
  };
  const Case cases[] = {{"CYDIA", "cydia"}, {"cydia", "CYDIA"}, {"Cydia", "cYdIa"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queried + " against " + c.handled);
    // Fresh folders for each case, so only this case's handler is installed.
    platform::testing::TemporaryDirectory data;
    platform::testing::TemporaryDirectory emptyData;
    std::filesystem::create_directories(data.path() / "applications");
    std::ofstream(data.path() / "applications" / "manager.desktop")
        << "[Desktop Entry]\nType=Application\nName=Manager\nExec=manager %u\n"
           "MimeType=x-scheme-handler/"
        << c.handled << ";\n";
    platform::testing::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", data.path().string())
        .set("XDG_DATA_DIRS", emptyData.path().string());
    platform::InfoDictionary info;
    info.set(std::string(platform::Bundle::kQueriedUrlSchemesKey),
             std::vector<std::string>{c.queried});
    platform::setMainBundleInfoDictionary(info);
    JailbreakURISchemesDetection detection({});
    EXPECT_EQ(runDetection(detection, TriggeredBy::INIT),
              expectedResult(false, kUriSchemesType, TriggeredBy::INIT));
  }
  // Later tests must not see this test's info dictionary.
  platform::resetMainBundleForTesting();
}

}  // namespace
}  // namespace zentavo::sdk
