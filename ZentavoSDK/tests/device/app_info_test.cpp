/*
 * Tests AppInfo, which takes its identity from a bundle and its first-install and last-update
 * times from user defaults, using an injected clock. It writes a time back when the stored one is
 * missing or stale. The parameterized cases give stored values and the times and writes they must
 * lead to. Other tests check that values are fixed at construction, that missing bundle values
 * read as empty and that a failed store still yields the clock value. The last two check the JSON
 * encoding, decoding and equality of LastUpdate.
 */
#include "device/app_info.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "zentavo/platform/testing/fake_bundle.hpp"
#include "zentavo/platform/testing/fake_user_defaults.hpp"

namespace zentavo::sdk {
namespace {

using platform::UserDefaults;
using platform::testing::FakeBundle;
using platform::testing::FakeUserDefaults;
using Data = UserDefaults::Data;

// The injected clock returns kNow; stored times are earlier, kInstalled before kUpdated before
// kNow.
constexpr std::int64_t kNow = 1'700'000'123'456;
constexpr std::int64_t kInstalled = 1'600'000'000'000;
constexpr std::int64_t kUpdated = 1'650'000'000'000;

Data bytes(const std::string& text) {
  return Data(text.begin(), text.end());
}

// encode() returns an optional; these inputs are expected to encode.
Data record(std::int64_t timestamp, const std::string& version, const std::string& build) {
  return *AppInfo::LastUpdate{timestamp, version, build}.encode();
}

// A stored value that is nullopt is not placed at all; the Written flags say which keys AppInfo
// must write.
struct AppInfoCase {
  std::string name;
  std::optional<UserDefaults::Value> firstInstallStored;
  std::optional<UserDefaults::Value> lastUpdateStored;
  std::int64_t firstInstall;
  std::int64_t lastUpdate;
  bool firstInstallWritten;
  bool lastUpdateWritten;
};

void PrintTo(const AppInfoCase& c, std::ostream* os) {
  *os << c.name;
}

class AppInfoCases : public ::testing::TestWithParam<AppInfoCase> {};

// The running application is version 2.0, build 200.
TEST_P(AppInfoCases, ReadsAndWritesTheUserDefaults) {
  const AppInfoCase& c = GetParam();
  auto defaults = std::make_shared<FakeUserDefaults>();
  if (c.firstInstallStored) {
    defaults->place(std::string(AppInfo::FIRST_INSTALL_KEY), *c.firstInstallStored);
  }
  if (c.lastUpdateStored) {
    defaults->place(std::string(AppInfo::LAST_UPDATE_KEY), *c.lastUpdateStored);
  }
  AppInfo info(FakeBundle::withIdentity("com.acme.shop", "2.0", "200"), defaults,
               [] { return kNow; });

  EXPECT_EQ(info.firstInstall(), c.firstInstall);
  EXPECT_EQ(info.lastUpdate(), c.lastUpdate);
  EXPECT_EQ(info.currentTimestamp(), kNow);

  // Each write counts once: FirstStart writes both keys, 2, while BuildUpdated writes only the
  // record, 1.
  EXPECT_EQ(defaults->writeCount(), int{c.firstInstallWritten} + int{c.lastUpdateWritten});
  if (c.firstInstallWritten) {
    // First install is written as the integer clock value.
    EXPECT_EQ(defaults->object(AppInfo::FIRST_INSTALL_KEY), UserDefaults::Value(kNow));
  } else {
    EXPECT_EQ(defaults->object(AppInfo::FIRST_INSTALL_KEY), c.firstInstallStored);
  }
  if (c.lastUpdateWritten) {
    // The record is written as data; decoding it gives kNow with the running 2.0 and 200.
    const auto stored = defaults->dataValue(AppInfo::LAST_UPDATE_KEY);
    ASSERT_TRUE(stored.has_value());
    const auto decoded = AppInfo::LastUpdate::decode(*stored);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->timestamp, kNow);
    EXPECT_EQ(decoded->version, "2.0");
    EXPECT_EQ(decoded->build, "200");
  } else {
    // An unwritten key must keep exactly what was placed.
    EXPECT_EQ(defaults->object(AppInfo::LAST_UPDATE_KEY), c.lastUpdateStored);
  }
}

// First install is rewritten when missing, zero or not an integer. The record is rewritten when
// its version or build differs from 2.0 and 200, or when it is not data that decodes. Its
// timestamp is never compared: record(-5, "2.0", "200") matches and -5 is returned unchanged.
// BuildUpdated stores build 199, so lastUpdate becomes kNow with one write.
INSTANTIATE_TEST_SUITE_P(
    Starts, AppInfoCases,
    ::testing::Values(AppInfoCase{"FirstStart", std::nullopt, std::nullopt, kNow, kNow, true, true},
                      AppInfoCase{"SameVersionAndBuild", kInstalled, record(kUpdated, "2.0", "200"),
                                  kInstalled, kUpdated, false, false},
                      AppInfoCase{"BuildUpdated", kInstalled, record(kUpdated, "2.0", "199"),
                                  kInstalled, kNow, false, true},
                      AppInfoCase{"VersionUpdated", kInstalled, record(kUpdated, "1.9", "200"),
                                  kInstalled, kNow, false, true},
                      AppInfoCase{"StoredTimestampIsKeptWhateverItIs", kInstalled,
                                  record(-5, "2.0", "200"), kInstalled, -5, false, false},
                      AppInfoCase{"FirstInstallZeroIsRewritten", std::int64_t{0},
                                  record(kUpdated, "2.0", "200"), kNow, kUpdated, true, false},
                      AppInfoCase{"FirstInstallAsTextReadsAsMissing", std::string("1600000000000"),
                                  record(kUpdated, "2.0", "200"), kNow, kUpdated, true, false},
                      AppInfoCase{"RecordAsTextIsRewritten", kInstalled,
                                  std::string(R"({"timestamp":1,"version":"2.0","build":"200"})"),
                                  kInstalled, kNow, false, true},
                      AppInfoCase{"RecordWithoutBuildIsRewritten", kInstalled,
                                  bytes(R"({"timestamp":1650000000000,"version":"2.0"})"),
                                  kInstalled, kNow, false, true},
                      AppInfoCase{"RecordThatIsNotJsonIsRewritten", kInstalled, bytes("\x01\x02"),
                                  kInstalled, kNow, false, true}),
    [](const auto& info) { return info.param.name; });

TEST(AppInfoTest, ValuesAreComputedOnceAndComeFromTheBundle) {
  auto defaults = std::make_shared<FakeUserDefaults>();
  auto bundle = FakeBundle::withIdentity("com.acme.shop", "2.0", "200");
  int clockReads = 0;
  // The clock counts its reads, so a second read would return kNow + 1 and show up below.
  AppInfo info(bundle, defaults, [&clockReads] { return kNow + clockReads++; });

  EXPECT_EQ(info.packageName(), "com.acme.shop");
  EXPECT_EQ(info.version(), "2.0");
  EXPECT_EQ(info.build(), "200");
  EXPECT_EQ(info.firstInstall(), kNow);
  EXPECT_EQ(info.lastUpdate(), kNow);

  // Later changes of the bundle and the defaults are not seen.
  bundle->set(std::string(platform::Bundle::kShortVersionKey), std::string("3.0"));
  defaults->place(std::string(AppInfo::FIRST_INSTALL_KEY), std::int64_t{1});
  EXPECT_EQ(info.version(), "2.0");
  // Values were fixed at construction, so the changed bundle and defaults are not seen.
  EXPECT_EQ(info.firstInstall(), kNow);
  EXPECT_EQ(info.lastUpdate(), kNow);
  // Both timestamps came from a single clock read.
  EXPECT_EQ(clockReads, 1);
  // Still the two writes of a first start.
  EXPECT_EQ(defaults->writeCount(), 2);
}

TEST(AppInfoTest, MissingOrNonTextBundleValuesAreEmpty) {
  auto bundle = std::make_shared<FakeBundle>();
  // A version that is not text reads as empty, like the identifier and build, which are missing.
  bundle->set(std::string(platform::Bundle::kShortVersionKey), platform::InfoDictionary::Other{});
  AppInfo info(bundle, std::make_shared<FakeUserDefaults>(), [] { return kNow; });
  EXPECT_EQ(info.packageName(), "");
  EXPECT_EQ(info.version(), "");
  EXPECT_EQ(info.build(), "");
}

TEST(AppInfoTest, AFailedStoreStillGivesTheCurrentTimestamp) {
  auto defaults = std::make_shared<FakeUserDefaults>();
  // Every write fails with an I/O error, yet both timestamps are still the clock value.
  defaults->setWriteError(std::make_error_code(std::errc::io_error));
  AppInfo info(FakeBundle::withIdentity("a", "1", "1"), defaults, [] { return kNow; });
  EXPECT_EQ(info.firstInstall(), kNow);
  EXPECT_EQ(info.lastUpdate(), kNow);
}

TEST(LastUpdateRecord, DecodesOnlyObjectsWithAllThreeMembersOfTheirTypes) {
  // Accepted: an object with an integer timestamp in the signed 64-bit range and text version and
  // build, in any order and with extra members. 9223372036854775808 is one past the largest int64
  // and is rejected, as are 5.5, a quoted number, null, an array and empty input.
  const std::pair<std::string, std::optional<AppInfo::LastUpdate>> cases[] = {
      {R"({"timestamp":5,"version":"1.0","build":"7"})", AppInfo::LastUpdate{5, "1.0", "7"}},
      {R"({"build":"7","version":"1.0","timestamp":-5,"extra":true})",
       AppInfo::LastUpdate{-5, "1.0", "7"}},
      {R"({"timestamp":5,"version":"1.0"})", std::nullopt},
      {R"({"timestamp":"5","version":"1.0","build":"7"})", std::nullopt},
      {R"({"timestamp":5.5,"version":"1.0","build":"7"})", std::nullopt},
      {R"({"timestamp":9223372036854775808,"version":"1.0","build":"7"})", std::nullopt},
      {R"({"timestamp":5,"version":1,"build":"7"})", std::nullopt},
      {R"({"timestamp":5,"version":"1.0","build":null})", std::nullopt},
      {R"([5,"1.0","7"])", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const auto decoded = AppInfo::LastUpdate::decode(bytes(text));
    ASSERT_EQ(decoded.has_value(), expected.has_value()) << text;
    if (decoded) {
      EXPECT_EQ(decoded->timestamp, expected->timestamp) << text;
      EXPECT_EQ(decoded->version, expected->version) << text;
      EXPECT_EQ(decoded->build, expected->build) << text;
    }
  }
}

TEST(LastUpdateRecord, EncodesCompactJsonAndComparesVersionAndBuildOnly) {
  // Keys come out in alphabetical order with no spaces, and the quote in the build is escaped.
  EXPECT_EQ((AppInfo::LastUpdate{1650000000000, "2.0", "b\"1"}.encode()),
            bytes(R"({"build":"b\"1","timestamp":1650000000000,"version":"2.0"})"));
  // Text that is not valid UTF-8 cannot be encoded, so encode() gives nullopt.
  EXPECT_EQ((AppInfo::LastUpdate{1, "2.0", "\xff"}.encode()), std::nullopt);
  // Equality ignores the timestamp: 1 and 2 compare equal, while a different build does not.
  EXPECT_EQ((AppInfo::LastUpdate{1, "2.0", "200"}), (AppInfo::LastUpdate{2, "2.0", "200"}));
  EXPECT_NE((AppInfo::LastUpdate{1, "2.0", "200"}), (AppInfo::LastUpdate{1, "2.0", "201"}));
}

}  // namespace
}  // namespace zentavo::sdk
