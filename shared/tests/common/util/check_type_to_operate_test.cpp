/*
 * Tests how device checks from the server are chosen for this device. Version bounds are applied
 * with a strict lower bound and an inclusive upper bound, and the OS version source is read once
 * per call. checkTypeToOperate keeps only admitted checks that carry a range, in their answer
 * order, and maps a name it cannot match to OTHER with a warning. It also passes the check and app
 * configurations through in member order. parseOSVersion reads the first two dot-separated parts
 * as a float and rejects any other text, and getOSVersion applies it to the platform's system
 * version.
 */
#include "common/util/check_type_to_operate.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "zentavo/network-contract/backend/json/lenient_json.hpp"
#include "zentavo/platform/testing/fake_platform.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

namespace zentavo::core {
namespace {

using client::DeviceCheck;
using client::DeviceResponse;
using client::OsVersionRange;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An open bound in the case tables.
constexpr std::optional<std::int32_t> kNone = std::nullopt;

// Builds a check with an empty configuration and the given bounds, either of which may be open.
DeviceCheck ranged(std::string type, std::optional<std::int32_t> min,
                   std::optional<std::int32_t> max) {
  return DeviceCheck(std::move(type), {}, OsVersionRange(min, max));
}

// Gives a version source that returns the same value on every call.
OsVersionSource fixed(float version) {
  return [version] { return version; };
}

TEST(FilterDeviceVersionTest, StrictLowerBoundAndInclusiveUpperBound) {
  struct Case {
    float version;
    std::optional<std::int32_t> min;
    std::optional<std::int32_t> max;
    bool kept;
  };
  // 17.0 with min 17 is dropped, because the lower bound is strict. 17.0 with max 17 is kept,
  // because the upper bound is inclusive. With no bounds, 0.0 is dropped, yet -1.0 passes a min of
  // -2.
  const std::vector<Case> cases = {
      {17.5F, 16, 17, false},      {17.5F, 17, 18, true},     {17.5F, 17, kNone, true},
      {17.5F, kNone, kNone, true}, {17.5F, kNone, 17, false}, {17.0F, 17, 18, false},
      {17.0F, 17, kNone, false},   {17.0F, 16, 17, true},     {17.0F, kNone, 17, true},
      {0.0F, kNone, kNone, false}, {-1.0F, -2, kNone, true},
  };
  for (const auto& c : cases) {
    // An open bound prints as -999 in the trace.
    SCOPED_TRACE(::testing::Message() << "v=" << c.version << " min=" << c.min.value_or(-999)
                                      << " max=" << c.max.value_or(-999));
    const auto kept = filterDeviceVersion({ranged("X", c.min, c.max)}, fixed(c.version));
    EXPECT_EQ(kept.size(), c.kept ? 1U : 0U);
  }
}

TEST(FilterDeviceVersionTest, ACheckWithoutRangePassesOnlyAboveZeroAndReadsTheVersionOnce) {
  int reads = 0;
  // Counts the reads. One read for three checks shows the version is taken once per call, not once
  // per check.
  const OsVersionSource counting = [&reads] {
    ++reads;
    return 17.5F;
  };
  const std::vector<DeviceCheck> checks = {DeviceCheck("A"), ranged("B", 20, kNone),
                                           DeviceCheck("C")};
  EXPECT_THAT(filterDeviceVersion(checks, counting), ElementsAre(checks[0], checks[2]));
  EXPECT_EQ(reads, 1);
  // At 0.0 both unranged checks fail, and B fails too because 0 is below 20.
  EXPECT_THAT(filterDeviceVersion(checks, fixed(0.0F)), IsEmpty());
}

// journal_ is set up before the constructor body runs, so the installed RecordingWriter writes
// into it from the start. The destructor removes every writer so nothing carries over into the
// next test.
class CheckTypeToOperateTest : public ::testing::Test {
 protected:
  CheckTypeToOperateTest() {
    Log::install(std::make_shared<testing::RecordingWriter<>>("w", journal_));
  }
  ~CheckTypeToOperateTest() override { Log::removeAll(); }

  std::shared_ptr<testing::LogJournal> journal_ = std::make_shared<testing::LogJournal>();
};

TEST_F(CheckTypeToOperateTest, KeepsRangedAdmittedChecksInOrderWithBothConfigurations) {
  const TextMap app = {{"periodic_interval", "60000"}};
  const DeviceResponse response(
      "device-1",
      {DeviceCheck("JAILBREAK_SANDBOX", {{"k", "v"}}, OsVersionRange(kNone, kNone)),
       DeviceCheck("JAILBREAK_FRIDA_DETECTION"),  // no range: dropped whatever the version
       ranged("TRANSPORT_VPN", 18, kNone),        // excludes 17.5
       ranged("jailbreak_sandbox", kNone, kNone), ranged("MOCK_LOCATION_FLAGS", 17, 18)},
      app);

  // JAILBREAK_SANDBOX passes with open bounds. The unranged check is dropped, and TRANSPORT_VPN
  // fails min 18. The lowercase "jailbreak_sandbox" cannot be matched and becomes OTHER in its
  // answer position. MOCK_LOCATION_FLAGS passes 17 < 17.5 <= 18. Each result carries the same app
  // map.
  EXPECT_THAT(checkTypeToOperate(response, fixed(17.5F)),
              ElementsAre(CheckWithConfigurations(CheckType::JAILBREAK_SANDBOX, {{"k", "v"}}, app),
                          CheckWithConfigurations(CheckType::OTHER, {}, app),
                          CheckWithConfigurations(CheckType::MOCK_LOCATION_FLAGS, {}, app)));
  const auto entries = journal_->entries();
  // Exactly one warning, for the lowercase name, so the name lookup is case-sensitive.
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_EQ(entries[0].message.level, LogLevel::WARNING);
  EXPECT_EQ(entries[0].message.text, "Cannot find check with type jailbreak_sandbox");
}

// Both configurations reach the core in the order of the answer's members, as written.
TEST_F(CheckTypeToOperateTest, ConfigurationsKeepTheAnswersOrderAndCharacters) {
  // The answer uses unquoted keys and values. Numbers stay as written text ("1.50", "1e3"). The
  // duplicate "stores" keeps its first position but takes the later value "c".
  const auto response = client::decodeJson<DeviceResponse>(
      "{application_bundle: d, configuration: {z: 1.50, periodic_interval: 60000, a: x},"
      " checks: [{check_type: JAILBREAK_SANDBOX, os_version: {min_version: null, max_version: "
      "null}, configuration: {stores: b, attempts: 1e3, stores: c}}]}");
  const auto checks = checkTypeToOperate(response, fixed(17.5F));
  ASSERT_EQ(checks.size(), 1U);
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Entries(checks[0].configurations().begin(), checks[0].configurations().end()),
            (Entries{{"stores", "c"}, {"attempts", "1e3"}}));
  EXPECT_EQ(Entries(checks[0].appConfigurations().begin(), checks[0].appConfigurations().end()),
            (Entries{{"z", "1.50"}, {"periodic_interval", "60000"}, {"a", "x"}}));
}

TEST_F(CheckTypeToOperateTest, AnEmptyAnswerGivesNoChecks) {
  EXPECT_THAT(checkTypeToOperate(DeviceResponse("device-1", {}), fixed(17.5F)), IsEmpty());
}

TEST(OsVersionTest, ReadsTheFirstTwoPartsAsAFloat) {
  // A fourth part is ignored, surrounding spaces are allowed, and "17." reads as 17.0.
  const std::vector<std::pair<std::string, float>> cases = {
      {"17.5.1", 17.5F},   {"18", 18.0F},     {"6.1.0", 6.1F}, {"17.5", 17.5F},
      {"16.4.1.2", 16.4F}, {" 17.5 ", 17.5F}, {"17.", 17.0F}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseOSVersion(text), expected);
  }
}

TEST(OsVersionTest, ATextThatIsNoNumberRaisesAnInvalidNumberError) {
  // Letters anywhere reject the text, including "nan" and the incomplete exponent "1e".
  for (const std::string text : {"", "abc", "17a.5", ".", "17.5beta", "nan", "1e"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW((void)parseOSVersion(text), std::invalid_argument);
  }
}

TEST(OsVersionTest, GetOSVersionReadsThePlatformsSystemVersion) {
  // The fake platform lasts for this scope. A version that does not parse makes getOSVersion throw
  // the same invalid_argument.
  platform::testing::ScopedFakePlatform platform;
  platform->fakeDeviceIdentity().setSystemVersion("17.5.1");
  EXPECT_EQ(getOSVersion(), 17.5F);
  platform->fakeDeviceIdentity().setSystemVersion("beta");
  EXPECT_THROW((void)getOSVersion(), std::invalid_argument);
}

}  // namespace
}  // namespace zentavo::core
