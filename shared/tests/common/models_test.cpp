/*
 * Tests the value behaviour of the model records: when each one counts as empty, how copy applies
 * a set of Changes to chosen fields, equality and hashing, the text of toString, and Device's
 * conversions to an entity and to JSON. platformDevice builds a filled Device as the base, and
 * most tests copy it or Device::empty with one field changed. Equality compares floating-point
 * fields by bit pattern, which the location tests pin down with signed zeros and NaNs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/models/seed.hpp"
#include "common/util/list.hpp"
#include "zentavo/shared/common/models/application_info.hpp"
#include "zentavo/shared/common/models/check_result.hpp"
#include "zentavo/shared/common/models/check_with_configurations.hpp"
#include "zentavo/shared/common/models/device.hpp"
#include "zentavo/shared/common/models/identifiers.hpp"

namespace zentavo::core {
namespace {

// Used to show that equality compares bits: two NaNs with the same pattern are equal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A device as the platform layer builds it: an OS without vendor services.
Device platformDevice() {
  // Built with the two-argument OS, which leaves the vendor-services map empty; applicationBundle
  // and location are set, unlike in Device::empty.
  return Device("bundle-1", "seed", {AID(AdvertisingIdType::APPLE, "ad", true)}, "WIFI",
                BaseLocation(48.85837, 2.294481, 0.1F, 1700000000000, 0.0F, "Core Location"),
                OS("iOS", "17.1"), 80, 2, "", "Carrier", "4096", std::nullopt, 6, "arm64", "FR",
                "fr", "fr_FR", "Apple", "iPhone15,2");
}

TEST(BaseLocationTest, IsEmptyOnlyWhenEveryFieldHoldsItsEmptyValue) {
  const BaseLocation empty = BaseLocation::empty();
  EXPECT_TRUE(empty.isEmpty());
  // Each change moves one field off the empty location's value (the text case below shows -1
  // numbers and an empty provider), so every copy is non-empty; a single space already counts as a
  // provider.
  const BaseLocation::Changes changes[] = {
      {.latitude = 0.0}, {.longitude = 1.0}, {.accuracy = 0.0F},
      {.timestamp = 0},  {.speed = -2.0F},   {.provider = " "},
  };
  for (const auto& change : changes) {
    const BaseLocation location = empty.copy(change);
    EXPECT_FALSE(location.isEmpty()) << location.toString();
    EXPECT_TRUE(location.isNotEmpty());
  }
}

TEST(BaseLocationTest, ComparesFloatingPointFieldsByBitPattern) {
  const BaseLocation zero(0.0, 0.0, 0.0F, 0, 0.0F, "");
  // As doubles -0.0 == 0.0, yet the records differ because the sign bit differs.
  EXPECT_NE(zero, zero.copy({.latitude = -0.0}));
  EXPECT_NE(zero, zero.copy({.accuracy = -0.0F}));
  EXPECT_NE(zero, zero.copy({.speed = -0.0F}));

  const BaseLocation nan = zero.copy({.longitude = kNaN});
  // Both copies hold the same NaN bits, so they are equal and hash alike even though NaN != NaN as
  // a double; -kNaN flips the sign bit and so differs.
  EXPECT_EQ(nan, zero.copy({.longitude = kNaN}));
  EXPECT_EQ(std::hash<BaseLocation>{}(nan), std::hash<BaseLocation>{}(nan.copy({})));
  EXPECT_NE(nan, zero.copy({.longitude = -kNaN}));
}

TEST(BaseLocationTest, IfNotEmptyRunsTheBlockOnceForAFixAndNeverForTheEmptyLocation) {
  int runs = 0;
  BaseLocation::empty().ifNotEmpty([&] { ++runs; });
  EXPECT_EQ(runs, 0);
  BaseLocation::empty().copy({.provider = "gps"}).ifNotEmpty([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

TEST(EmptyValuesTest, RecordsAreEmptyExactlyAtTheirEmptyValue) {
  // Emptiness is exact: a single space makes Identifiers non-empty, and a Seed with empty content
  // is still non-empty once either storage flag is true.
  EXPECT_TRUE(Identifiers("").isEmpty());
  EXPECT_FALSE(Identifiers(" ").isEmpty());
  EXPECT_TRUE(Seed("", false, false).isEmpty());
  EXPECT_FALSE(Seed("", true, false).isEmpty());
  EXPECT_FALSE(Seed("", false, true).isEmpty());
  EXPECT_TRUE(Device::empty().isEmpty());
  // Battery level 0 differs from the empty device's -1.
  EXPECT_FALSE(Device::empty().copy({.batteryLevel = 0}).isEmpty());
}

TEST(EmptyValuesTest, DeviceWithoutVendorServicesIsNeverEmpty) {
  // The platform builds OS with an empty map; the empty device's OS holds both keys as "false".
  const Device device = Device::empty().copy({.os = OS("", "")});
  EXPECT_FALSE(device.isEmpty());
  EXPECT_EQ(Device::empty().os().vendorServices(),
            (std::map<std::string, std::string>{{"google_services", "false"},
                                                {"huawei_services", "false"}}));
}

TEST(EmptyValuesTest, ListActionRunsOnceWithTheListWhenItHasElements) {
  std::vector<std::vector<int>> seen;
  // The free ifNotEmpty skips the action for an empty vector and otherwise passes it the whole
  // list.
  ifNotEmpty(std::vector<int>{}, [&](const std::vector<int>& list) { seen.push_back(list); });
  EXPECT_TRUE(seen.empty());
  ifNotEmpty(std::vector<int>{1, 2}, [&](const std::vector<int>& list) { seen.push_back(list); });
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 2}}));
}

TEST(CheckResultTest, EmptyResult) {
  // The empty result: status false, no error, duration -1 and TriggeredBy::NONE.
  EXPECT_EQ(CheckResult::empty(CheckType::APP_DEBUGGABLE),
            CheckResult(false, CheckType::APP_DEBUGGABLE, std::nullopt, -1, TriggeredBy::NONE));
}

TEST(CheckResultTest, CopyReplacesOnlyTheChosenFields) {
  const CheckResult result(true, CheckType::JAILBREAK_SANDBOX, "boom", 0, TriggeredBy::INIT);
  EXPECT_EQ(result.copy({.durationMs = 12}),
            CheckResult(true, CheckType::JAILBREAK_SANDBOX, "boom", 12, TriggeredBy::INIT));
  // A field set to an empty optional is cleared, while a field left out keeps its value, as
  // copy({}) shows.
  EXPECT_EQ(result.copy({.error = std::optional<std::string>()}).error(), std::nullopt);
  EXPECT_EQ(result.copy({}), result);
}

TEST(RecordTextTest, ClassNameThenFieldsInDeclarationOrder) {
  const CheckResult result(true, CheckType::JAILBREAK_SANDBOX, std::nullopt, 12, TriggeredBy::USER);
  // Records print as Name(field=value, ...) in declaration order; an absent optional prints as
  // null, maps as {key=value, ...} and an empty list as [].
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {result.toString(),
       "CheckResult(status=true, type=JAILBREAK_SANDBOX, error=null, durationMs=12, "
       "triggeredBy=USER)"},
      {BaseLocation::empty().toString(),
       "BaseLocation(latitude=-1.0, longitude=-1.0, accuracy=-1.0, timestamp=-1, speed=-1.0, "
       "provider=)"},
      {OS("iOS", "17.1", {{"a", "1"}, {"b", "2"}}).toString(),
       "OS(name=iOS, version=17.1, vendorServices={a=1, b=2})"},
      {CheckWithConfigurations(CheckType::OTHER, {}, {{"periodic_interval", "1000"}}).toString(),
       "CheckWithConfigurations(checkType=OTHER, configurations={}, "
       "appConfigurations={periodic_interval=1000})"},
      {ApplicationInfo("com.example", "1.2", 5, -1).toString(),
       "ApplicationInfo(packageName=com.example, version=1.2, firstInstall=5, lastUpdate=-1)"},
      {Seed("s", false, true).toString(),
       "Seed(content=s, isInExternalStorage=false, isInInternalStorage=true)"},
      {Device::empty().toString(),
       "Device(applicationBundle=null, deviceSeed=, advertisingId=[], connectionType=, "
       "location=null, os=OS(name=, version=, vendorServices={google_services=false, "
       "huawei_services=false}), batteryLevel=-1, cameraCount=-1, mdmID=, telephonyCarrier=, "
       "totalRam=null, buildId=null, cpuCores=-1, cpuType=, country=, language=, locale=, brand=, "
       "model=)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(RecordHashTest, EqualRecordsHashAlike) {
  // Two distinct devices give a set of size 2; an unchanged copy is found, so equal records hash
  // alike, and changing only model makes a different key.
  std::unordered_set<Device> devices{platformDevice(), Device::empty()};
  EXPECT_EQ(devices.size(), 2U);
  EXPECT_TRUE(devices.contains(platformDevice().copy({})));
  EXPECT_FALSE(devices.contains(platformDevice().copy({.model = "other"})));
}

TEST(DeviceTest, CopyReplacesAndClearsOptionalFields) {
  const Device device = platformDevice();
  const Device copy = device.copy({.applicationBundle = std::optional<std::string>(),
                                   .location = std::optional<BaseLocation>(),
                                   .buildId = "B1"});
  EXPECT_EQ(copy.applicationBundle(), std::nullopt);
  EXPECT_EQ(copy.location(), std::nullopt);
  EXPECT_EQ(copy.buildId(), "B1");
  // Restoring the three fields gives back a device equal to the original, so the first copy
  // changed nothing else.
  EXPECT_EQ(copy.copy({.applicationBundle = "bundle-1",
                       .location = device.location(),
                       .buildId = std::optional<std::string>()}),
            device);
}

TEST(DeviceTest, DeviceEntityNeedsAnIdentifierButAcceptsAnEmptyOne) {
  const auto nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  const auto before = nowMs();
  // An empty bundle string is accepted; only the absent bundle of Device::empty is refused below.
  const DeviceEntity entity = platformDevice().copy({.applicationBundle = ""}).toDeviceEntity();
  const auto after = nowMs();
  EXPECT_EQ(entity.applicationBundle(), "");
  EXPECT_EQ(entity.brand(), "Apple");
  EXPECT_EQ(entity.model(), "iPhone15,2");
  EXPECT_EQ(entity.deviceSeed(), "seed");
  // The timestamp lies between the two reads, so toDeviceEntity stamps the current wall time in
  // milliseconds since the epoch.
  EXPECT_GE(entity.timestamp(), before);
  EXPECT_LE(entity.timestamp(), after);

  try {
    Device::empty().toDeviceEntity();
    ADD_FAILURE() << "made an entity without an identifier";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "No device applicationBundle");
  }
}

TEST(DeviceJsonTest, WritesEveryMemberInDeclarationOrder) {
  // Keys come in declaration order, absent optionals are written as null, and the empty device's
  // OS writes its vendorServices map.
  EXPECT_EQ(Device::empty().toJson().dump(),
            R"({"application_bundle":null,"device_seed":"","advertising_id":[],)"
            R"("connection_type":"","location":null,)"
            R"("os":{"name":"","version":"","vendorServices":{"google_services":"false",)"
            R"("huawei_services":"false"}},"battery_lvl":-1,"camera_count":-1,"mdm_id":"",)"
            R"("telephony_carrier":"","total_ram":null,"build_id":null,"cpu_cores":-1,)"
            R"("cpu_type":"","country":"","language":"","locale":"","brand":"","model":""})");
  const nlohmann::ordered_json json = platformDevice().toJson();
  // The platform device's OS has an empty vendor-services map, and the member is left out of the
  // JSON rather than written as {}.
  EXPECT_EQ(json["os"].dump(), R"({"name":"iOS","version":"17.1"})");
  EXPECT_EQ(json["advertising_id"].dump(),
            R"([{"type":"APPLE","id":"ad","limitAdTrackingEnabled":true}])");
  // The float accuracy 0.1F comes out as 0.1, not as the digits of its value widened to double.
  EXPECT_EQ(json["location"].dump(),
            R"({"latitude":48.85837,"longitude":2.294481,"accuracy":0.1,)"
            R"("timestamp":1700000000000,"speed":0.0,"provider":"Core Location"})");
}

TEST(DeviceJsonTest, RefusesNonFiniteNumbers) {
  const BaseLocation fix = *platformDevice().location();
  // Each change puts one NaN or infinity into the location, and toJson throws std::domain_error
  // for each instead of writing it.
  const BaseLocation::Changes changes[] = {
      {.latitude = kNaN},
      {.longitude = std::numeric_limits<double>::infinity()},
      {.accuracy = std::numeric_limits<float>::quiet_NaN()},
      {.speed = -std::numeric_limits<float>::infinity()},
  };
  for (const auto& change : changes) {
    const Device device = platformDevice().copy({.location = fix.copy(change)});
    EXPECT_THROW(device.toJson(), std::domain_error) << device.location()->toString();
  }
}

}  // namespace
}  // namespace zentavo::core
