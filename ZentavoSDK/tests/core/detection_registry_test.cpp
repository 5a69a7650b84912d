/*
 * Tests that makeDetection gives a detection exactly for the check types listed in kRuntimeCheck,
 * and none for every other type. Each detection must carry its type, its runtime-check flag and
 * the check's configurations map. The size check at the end keeps the table and
 * detectableCheckTypes in agreement.
 */
#include "core/detection_registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace zentavo::sdk {
namespace {

using core::CheckType;

// The check types that have a detection, with the runtime-check flag of each one's operation.
const std::map<CheckType, bool> kRuntimeCheck{
    {CheckType::MOCK_LOCATION_FLAGS, true},
    {CheckType::NETWORK_NAME_IS_TUN, true},
    {CheckType::NETWORK_NAME_IS_UTUN, true},
    {CheckType::NETWORK_NAME_IS_PPP, true},
    {CheckType::NETWORK_NAME_IS_TAP, true},
    {CheckType::NETWORK_NAME_IS_IPSEC, true},
    {CheckType::NETWORK_INTERFACE_IS_OTHER, true},
    {CheckType::JAILBREAK_SUSPICIOUS_APPS_PATH, false},
    {CheckType::JAILBREAK_SUSPICIOUS_SYSTEM_PATHS, false},
    {CheckType::JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES, false},
    {CheckType::JAILBREAK_FRIDA_DETECTION, false},
    {CheckType::JAILBREAK_URI_SCHEMES_DETECTION, false},
    {CheckType::JAILBREAK_SANDBOX, false},
};

TEST(DetectionRegistryTest, EveryCheckTypeGetsItsDetectionOrNone) {
  const core::Configurations map{{"key", "value"}};
  // This walks the indices 0 up to the number of names, casting each one to a CheckType.
  for (std::size_t i = 0; i < core::EnumNames<CheckType>::names.size(); ++i) {
    const auto type = static_cast<CheckType>(i);
    SCOPED_TRACE(std::string(core::toString(type)));
    auto detection = makeDetection(core::CheckWithConfigurations(type, map, {{"app", "x"}}));
    auto row = kRuntimeCheck.find(type);
    if (row == kRuntimeCheck.end()) {
      // A type with no row in the table must get no detection at all.
      EXPECT_EQ(detection, nullptr);
      continue;
    }
    ASSERT_NE(detection, nullptr);
    EXPECT_EQ(detection->type(), type);
    EXPECT_EQ(detection->runtimeCheck(), row->second);
    EXPECT_EQ(detection->configurations(), map);
  }
  // With each listed type already checked above, equal sizes mean no detectable type is missing
  // from the table.
  EXPECT_EQ(detectableCheckTypes().size(), kRuntimeCheck.size());
}

}  // namespace
}  // namespace zentavo::sdk
