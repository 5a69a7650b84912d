/*
 * Checks the name helpers of the model enumerations: that enumEntries lists entries in declaration
 * order, that toString and enumValueOf undo each other for each entry, that lookup by name accepts
 * only the exact spelling and otherwise throws invalid_argument, and that a value outside an
 * enumeration prints as an empty string.
 */
#include "zentavo/shared/common/util/enum_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zentavo/shared/common/models/action.hpp"
#include "zentavo/shared/common/models/advertising_id_type.hpp"
#include "zentavo/shared/common/models/check_type.hpp"
#include "zentavo/shared/common/models/os_type.hpp"
#include "zentavo/shared/common/models/triggered_by.hpp"

namespace zentavo::core {
namespace {

// Walks enumEntries<E>() and collects each entry's name. As a side check, each name fed back
// through enumValueOf must give the same entry, so a name shared by two entries or one that lookup
// cannot find fails here, with the name printed.
template <class E>
std::vector<std::string> namesInOrder() {
  std::vector<std::string> names;
  for (const E entry : enumEntries<E>()) {
    names.emplace_back(toString(entry));
    EXPECT_EQ(enumValueOf<E>(toString(entry)), entry) << toString(entry);
  }
  return names;
}

TEST(EnumNamesTest, EntriesAreListedInDeclarationOrderAndFoundByName) {
  // Comparing whole vectors catches a renamed, missing, extra or reordered entry at once, because
  // the expected list is written in declaration order.
  EXPECT_EQ(namesInOrder<CheckType>(), (std::vector<std::string>{
                                           "MOCK_LOCATION_FLAGS",
                                           "TRANSPORT_VPN",
                                           "NET_CAPABILITY_NOT_VPN",
                                           "NETWORK_NAME_IS_TUN",
                                           "NETWORK_NAME_IS_UTUN",
                                           "NETWORK_NAME_IS_PPP",
                                           "NETWORK_NAME_IS_PPTP",
                                           "NETWORK_NAME_IS_TAP",
                                           "NETWORK_NAME_IS_IPSEC",
                                           "NETWORK_INTERFACE_IS_OTHER",
                                           "ROOT_CLIENT_LIB",
                                           "EMULATOR_CLIENT_LIB",
                                           "MULTIPLE_DISPLAYS",
                                           "MULTIPLE_PACKAGE_NAME_INSTALLED",
                                           "SUSPICIOUS_PROC_MAPS",
                                           "INTERNAL_DIR_CONFLICTS",
                                           "DEV_MENU_ENABLED",
                                           "APP_DEBUGGABLE",
                                           "STORE_VALIDATION",
                                           "APP_SIGNATURE",
                                           "VPN_APPS_DETECTED",
                                           "MOCK_LOC_APPS_DETECTED",
                                           "ROOT_APPS_DETECTED",
                                           "JAILBREAK_SUSPICIOUS_APPS_PATH",
                                           "JAILBREAK_SUSPICIOUS_SYSTEM_PATHS",
                                           "JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES",
                                           "JAILBREAK_FRIDA_DETECTION",
                                           "JAILBREAK_URI_SCHEMES_DETECTION",
                                           "JAILBREAK_SANDBOX",
                                           "MIRRORING_APPS_DETECTED",
                                           "EMULATOR_APPS_DETECTED",
                                           "CLONED_APPS_DETECTED",
                                           "OTHER",
                                       }));
  EXPECT_EQ(namesInOrder<TriggeredBy>(),
            (std::vector<std::string>{"NONE", "USER", "PERIODIC", "SCREEN_CHANGED", "INIT"}));
  EXPECT_EQ(namesInOrder<Action>(),
            (std::vector<std::string>{"BLOCK", "LIMIT_ACCESS", "MONITOR", "NOT_SAFE", "SAFE"}));
  EXPECT_EQ(namesInOrder<OSType>(), (std::vector<std::string>{"ANDROID", "AMAZON", "IOS"}));
  EXPECT_EQ(namesInOrder<AdvertisingIdType>(),
            (std::vector<std::string>{"HUAWEI", "GOOGLE", "APPLE"}));
}

TEST(EnumNamesTest, NamesAreMatchedExactly) {
  // Each case differs from the valid name SAFE only by letter case, surrounding whitespace or a
  // trailing line feed, or by being empty, and none may be trimmed or folded into a match. The
  // loop variable is a std::string so that it can be concatenated into the expected message.
  for (const std::string name : {"safe", "SAFE ", " SAFE", "", "Safe", "SAFE\n"}) {
    try {
      enumValueOf<Action>(name);
      // Reached only when no exception was thrown, that is, when a near-miss was accepted.
      ADD_FAILURE() << "accepted '" << name << "'";
    } catch (const std::invalid_argument& error) {
      // The message repeats the rejected name verbatim after a fixed prefix, so for the empty name
      // it ends right after the colon and space.
      EXPECT_EQ(error.what(), "Invalid enum value name: " + name);
    }
  }
}

TEST(EnumNamesTest, ValueOutsideTheEnumerationHasNoName) {
  // The cast gets past the enumeration's own type checking; toString answers such values with an
  // empty string instead of throwing.
  EXPECT_EQ(toString(static_cast<Action>(5)), "");
  EXPECT_EQ(toString(static_cast<Action>(-1)), "");
}

}  // namespace
}  // namespace zentavo::core
