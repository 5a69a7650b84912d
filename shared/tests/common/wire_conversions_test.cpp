/*
 * Tests the conversions from SDK models to wire text. round rounds ties to even and keeps the sign
 * of zero. BaseLocation::toMetadata writes seven KEY:value fields with six-decimal rounding, and
 * Device::toPairs gives nineteen ordered pairs with JSON-escaped texts. Device::toMetadata adds
 * only the headers whose values are present, and CheckResult maps to the server's result type.
 * fullDevice and kParis give every field a distinct value, so each expected text can be traced
 * back to its argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/util/round.hpp"
#include "zentavo/shared/common/models/check_result.hpp"
#include "zentavo/shared/common/models/device.hpp"
#include "zentavo/shared/common/models/identifiers.hpp"

namespace zentavo::core {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Non-finite inputs for the rounding, metadata and refusal cases.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Its latitude and longitude have seven decimals, so six-decimal rounding shows in the texts:
// 48.8583701 becomes 48.85837 (the trailing zero is dropped), and 2.2944813 becomes 2.294481.
const BaseLocation kParis(48.8583701, 2.2944813, 35.0F, 1700000000000, 0.0F, "Core Location");

Device fullDevice() {
  return Device("bundle-1", "seed-1", {AID(AdvertisingIdType::APPLE, "ad-1", true)}, "WIFI", kParis,
                OS("iOS", "17.1"), 80, 2, "mdm-1", "Carrier", "4096", "21A329", 6, "arm64", "FR",
                "fr", "fr_FR", "Apple", "iPhone15,2");
}

// Scans in order and returns the first match. A missing key records a non-fatal failure and
// returns an empty string, so the test keeps running.
std::string pairValue(const Pairs& pairs, const std::string& key) {
  for (const auto& [k, v] : pairs) {
    if (k == key) {
      return v;
    }
  }
  ADD_FAILURE() << "no pair " << key;
  return {};
}

TEST(RoundTest, RoundsTiesToEvenAndKeepsTheSignOfZero) {
  struct Case {
    double value;
    std::int32_t decimals;
    double expected;
  };
  // Ties go to the even digit: 0.0000025 gives 0.000002, while 0.0000035 gives 0.000004. -0.4
  // gives -0.0, and a negative decimals count behaves like zero here, as 7.5 gives 8.0.
  const Case cases[] = {
      {2.5, 0, 2.0},
      {3.5, 0, 4.0},
      {-2.5, 0, -2.0},
      {2.6, 0, 3.0},
      {-0.4, 0, -0.0},
      {0.0000015, 6, 0.000002},
      {0.0000025, 6, 0.000002},
      {0.0000035, 6, 0.000004},
      {0.0000005, 6, 0.0},
      {-0.0000004, 6, -0.0},
      {48.8583701, 6, 48.85837},
      {1.23456, 2, 1.23},
      {7.5, -3, 8.0},
  };
  for (const auto& c : cases) {
    const double rounded = round(c.value, c.decimals);
    EXPECT_EQ(rounded, c.expected) << c.value << " to " << c.decimals;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared on its own.
    EXPECT_EQ(std::signbit(rounded), std::signbit(c.expected)) << c.value;
  }
  EXPECT_TRUE(std::isnan(round(kNotANumber, 6)));
  EXPECT_EQ(round(-kInfinity, 6), -kInfinity);
}

TEST(BaseLocationMetadataTest, WritesTheSevenFieldsWithTheNumberRules) {
  struct Case {
    BaseLocation location;
    bool isForeground;
    const char* text;
  };
  // Doubles are rounded to six decimals. Small or large values switch to an E form, such as
  // 0.0000015 giving "2.0E-6" and 12345678.9 giving "1.23456789E7". The empty location writes -1
  // values and an empty type, and the type is not escaped, so "a;b" appears raw. Non-finite values
  // are spelled NaN, Infinity and -Infinity.
  const Case cases[] = {
      {kParis, true,
       "LAT:48.85837;LON:2.294481;ACC:35.0;TMP:1700000000000;SPD:0.0;TYP:Core Location;FOR:true"},
      {BaseLocation::empty(), true, "LAT:-1.0;LON:-1.0;ACC:-1.0;TMP:-1;SPD:-1.0;TYP:;FOR:true"},
      {BaseLocation::empty(), false, "LAT:-1.0;LON:-1.0;ACC:-1.0;TMP:-1;SPD:-1.0;TYP:;FOR:false"},
      {BaseLocation(0.0000015, 0.000123, 0.1F, -5, 1.0e-5F, "gps"), false,
       "LAT:2.0E-6;LON:1.23E-4;ACC:0.1;TMP:-5;SPD:1.0E-5;TYP:gps;FOR:false"},
      {BaseLocation(0.0000005, 12345678.9, 12.25F, 0, 3.5F, "a;b"), true,
       "LAT:0.0;LON:1.23456789E7;ACC:12.25;TMP:0;SPD:3.5;TYP:a;b;FOR:true"},
      {BaseLocation(-0.0000004, 0.0000025, -0.0F, 1, 0.001F, ""), true,
       "LAT:-0.0;LON:2.0E-6;ACC:-0.0;TMP:1;SPD:0.001;TYP:;FOR:true"},
      {BaseLocation(kNotANumber, kInfinity, std::numeric_limits<float>::quiet_NaN(), 2,
                    -std::numeric_limits<float>::infinity(), "x"),
       true, "LAT:NaN;LON:Infinity;ACC:NaN;TMP:2;SPD:-Infinity;TYP:x;FOR:true"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.location.toMetadata(c.isForeground), c.text);
  }
}

TEST(DeviceToPairsTest, GivesTheNineteenPairsInOrder) {
  // The OS pairs come last. Both vendor availabilities are "false" because fullDevice's OS has no
  // services map.
  const Pairs expected{
      {"device_seed", "seed-1"},
      {"connection_type", "WIFI"},
      {"battery_lvl", "80"},
      {"camera_count", "2"},
      {"mdm_id", "mdm-1"},
      {"telephony_carrier", "Carrier"},
      {"total_ram", "4096"},
      {"build_id", "21A329"},
      {"cpu_cores", "6"},
      {"cpu_type", "arm64"},
      {"country", "FR"},
      {"language", "fr"},
      {"locale", "fr_FR"},
      {"brand", "Apple"},
      {"model", "iPhone15,2"},
      {"os_name", "iOS"},
      {"os_version", "17.1"},
      {"os_googleservicesavailability", "false"},
      {"os_huaweiserviceavailability", "false"},
  };
  EXPECT_EQ(fullDevice().toPairs(), expected);
}

TEST(DeviceToPairsTest, WritesAbsentTextsAsNullAndNegativeNumbersWithTheirSign) {
  // Absent optional texts are written as "null" and numbers keep the -1 sign, while the empty seed
  // stays an empty string.
  const Device device = Device::empty();
  const Pairs pairs = device.toPairs();
  ASSERT_EQ(pairs.size(), 19U);
  EXPECT_EQ(pairValue(pairs, "total_ram"), "null");
  EXPECT_EQ(pairValue(pairs, "build_id"), "null");
  EXPECT_EQ(pairValue(pairs, "battery_lvl"), "-1");
  EXPECT_EQ(pairValue(pairs, "cpu_cores"), "-1");
  EXPECT_EQ(pairValue(pairs, "device_seed"), "");
}

TEST(DeviceToPairsTest, EscapesTextsAsJsonWithoutQuotationMarks) {
  struct Case {
    std::string model;
    std::string value;
  };
  const Case cases[] = {
      {"a\"b", "a\\b"},
      {"a\\b", "a\\\\b"},
      {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"\x1f\x0b\x7f", "\\u001f\\u000b\x7f"},
      {"iPhone 15 / é €", "iPhone 15 / é €"},
  };
  for (const auto& c : cases) {
    const Pairs pairs = fullDevice().copy({.model = c.model}).toPairs();
    EXPECT_EQ(pairValue(pairs, "model"), c.value) << c.model;
  }
}

TEST(DeviceToPairsTest, ValueOfEveryAsciiCharacterIsItsJsonTextWithoutQuotationMarks) {
  // The expected text is nlohmann's JSON dump with every '"' erased. This removes both enclosing
  // quotes and the quote inside an escaped \", which matches the first case of the previous test.
  for (int code = 0; code < 0x80; ++code) {
    const std::string text{'<', static_cast<char>(code), '>'};
    std::string json = nlohmann::json(text).dump();
    std::erase(json, '"');
    const Pairs pairs = fullDevice().copy({.brand = text}).toPairs();
    EXPECT_EQ(pairValue(pairs, "brand"), json) << "character " << code;
  }
}

TEST(DeviceToPairsTest, TakesOsTextsUnchangedAndReadsTheVendorServices) {
  // Unlike the device's own texts, the OS name and version are not escaped. Only the entry keyed
  // by OS::GOOGLE_SERVICES is read, and "other" is ignored. The last four pairs must equal
  // OS::toPair.
  const Device device = fullDevice().copy(
      {.os = OS("a\"b", "1\\2", {{std::string(OS::GOOGLE_SERVICES), "true"}, {"other", "x"}})});
  const Pairs pairs = device.toPairs();
  const Pairs osPairs(pairs.end() - 4, pairs.end());
  const Pairs expected{
      {"os_name", "a\"b"},
      {"os_version", "1\\2"},
      {"os_googleservicesavailability", "true"},
      {"os_huaweiserviceavailability", "false"},
  };
  EXPECT_EQ(osPairs, expected);
  EXPECT_EQ(device.os().toPair(), expected);
}

TEST(DeviceToPairsTest, NeverCarriesTheIdentifierLocationAdvertisingIdsOrNestedOs) {
  const Device devices[] = {fullDevice(), Device::empty(),
                            fullDevice().copy({.applicationBundle = std::optional<std::string>()})};
  for (const auto& device : devices) {
    for (const auto& [key, value] : device.toPairs()) {
      EXPECT_NE(key, "application_bundle");
      EXPECT_NE(key, "location");
      EXPECT_NE(key, "advertising_id");
      EXPECT_NE(key, "os");
    }
  }
}

TEST(DeviceToPairsTest, RefusesANonFiniteNumberInTheLocation) {
  // No location pair is written, yet toPairs still throws for any non-finite location field. By
  // contrast, BaseLocation::toMetadata writes NaN and Infinity.
  const BaseLocation::Changes changes[] = {
      {.latitude = kNotANumber},
      {.longitude = -kInfinity},
      {.accuracy = std::numeric_limits<float>::infinity()},
      {.speed = std::numeric_limits<float>::quiet_NaN()},
  };
  for (const auto& change : changes) {
    const Device device = fullDevice().copy({.location = kParis.copy(change)});
    EXPECT_THROW(static_cast<void>(device.toPairs()), std::domain_error);
  }
}

TEST(DeviceMetadataTest, AddsThePresentHeadersInOrder) {
  const std::string parisText =
      "LAT:48.85837;LON:2.294481;ACC:35.0;TMP:1700000000000;SPD:0.0;TYP:Core Location;FOR:true";
  const std::string emptyText = "LAT:-1.0;LON:-1.0;ACC:-1.0;TMP:-1;SPD:-1.0;TYP:;FOR:true";
  const std::optional<std::string> noBundle;
  const std::optional<BaseLocation> noLocation;
  struct Case {
    Device device;
    std::string userId;
    Pairs headers;
  };
  // Headers go in the order location, device id, user id. An empty user id is left out but " " is
  // kept. An empty bundle still counts as present. Device::empty() has no location, while
  // BaseLocation::empty() is a present location with -1 values.
  const Case cases[] = {
      {fullDevice(),
       "user-1",
       {{"X-DeviceLastLocation", parisText}, {"X-DeviceId", "bundle-1"}, {"X-UserId", "user-1"}}},
      {Device::empty(), "", {}},
      {Device::empty().copy({.applicationBundle = ""}), "", {{"X-DeviceId", ""}}},
      {Device::empty(), " ", {{"X-UserId", " "}}},
      {fullDevice().copy({.location = BaseLocation::empty()}),
       "",
       {{"X-DeviceLastLocation", emptyText}, {"X-DeviceId", "bundle-1"}}},
      {fullDevice().copy({.applicationBundle = noBundle, .location = noLocation}),
       "u",
       {{"X-UserId", "u"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.device.toMetadata(Identifiers(c.userId)), c.headers) << c.device.toString();
  }
}

TEST(CheckResultConversionTest, GivesTheWireResult) {
  struct Case {
    CheckResult result;
    client::CheckResult wire;
  };
  // A true status becomes "OK" and false becomes "NOT_OK". An empty error string is kept as an
  // error.
  const Case cases[] = {
      {CheckResult(true, CheckType::JAILBREAK_SANDBOX, std::nullopt, 12, TriggeredBy::INIT),
       client::CheckResult("JAILBREAK_SANDBOX", "OK", 12, "INIT")},
      {CheckResult(false, CheckType::OTHER, "boom", -1, TriggeredBy::PERIODIC),
       client::CheckResult("OTHER", "NOT_OK", -1, "PERIODIC", "boom")},
      {CheckResult(false, CheckType::MOCK_LOCATION_FLAGS, "", 2147483647, TriggeredBy::USER),
       client::CheckResult("MOCK_LOCATION_FLAGS", "NOT_OK", 2147483647, "USER", "")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.toServerCheckResult(), c.wire);
  }
  // An absent error leaves no "error" key in the JSON at all.
  const auto json = cases[0].result.toServerCheckResult().toJson();
  EXPECT_FALSE(json.contains("error"));
}

}  // namespace
}  // namespace zentavo::core
