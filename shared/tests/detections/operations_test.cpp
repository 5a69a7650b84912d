/*
 * Checks the shared detection operation classes through one table. Each row names a class, the
 * check type it should store, its runtime flag and factories that build a test subclass of it. The
 * first test walks the table and compares each fresh operation's type, runtime flag and
 * configurations with its row. The second proves that the stored check types cover the enum
 * exactly once, apart from the app-list types and OTHER. Smaller tests pin configuration
 * replacement, a settable type and the string constants the classes expose; the table is built on
 * first call and shared by all tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "detections/appclone/internal_direction_conflicts_operation.hpp"
#include "detections/appclone/multiple_package_names_installed_operation.hpp"
#include "detections/appclone/proc_maps_operation.hpp"
#include "detections/common/app_debuggable_operation.hpp"
#include "detections/common/app_signature_validation_operation.hpp"
#include "detections/common/dev_menu_operation.hpp"
#include "detections/common/installed_apps_operation.hpp"
#include "detections/common/store_validation_operation.hpp"
#include "detections/emulator/emulator_operation.hpp"
#include "detections/mirroring/multiple_displays_operation.hpp"
#include "detections/root/root_operation.hpp"
#include "detections/vpn/network_not_vpn_operation.hpp"
#include "detections/vpn/network_transport_capability_operation.hpp"
#include "detections/vpn/vpn_network_pptp_operation.hpp"
#include "zentavo/shared/detections/location/location_mock_flags_operation.hpp"
#include "zentavo/shared/detections/root/jailbreak_dyld_suspicious_libraries_operation.hpp"
#include "zentavo/shared/detections/root/jailbreak_frida_operation.hpp"
#include "zentavo/shared/detections/root/jailbreak_sandbox_operation.hpp"
#include "zentavo/shared/detections/root/jailbreak_suspicious_apps_path_operation.hpp"
#include "zentavo/shared/detections/root/jailbreak_suspicious_system_paths_operation.hpp"
#include "zentavo/shared/detections/root/jailbreak_uri_schemes_operation.hpp"
#include "zentavo/shared/detections/vpn/network_interface_operation.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_ipsec_operation.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_ppp_operation.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_tap_operation.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_tun_operation.hpp"
#include "zentavo/shared/detections/vpn/vpn_network_utun_operation.hpp"

namespace zentavo::core {
namespace {

// Stands in for a platform detection: the operation classes themselves are abstract.
template <class Op>
class Probe : public Op {
 public:
  // Does nothing, since these tests only read type, runtime flag and configurations and never run
  // a detection.
  void detect(TriggeredBy, CheckOperation::Completion) override {}
};

// A subclass of InstalledAppsOperation supplies its own check type.
template <>
class Probe<InstalledAppsOperation> : public InstalledAppsOperation {
 public:
  // The first test expects exactly this value, because the table row for InstalledAppsOperation
  // holds no type of its own.
  CheckType type() const override { return CheckType::ROOT_APPS_DETECTED; }
  void detect(TriggeredBy, CheckOperation::Completion) override {}
};

// A subclass of EmulatorOperation supplies its own configurations.
template <>
class Probe<EmulatorOperation> : public EmulatorOperation {
 public:
  // Overriding this getter is what leaves EmulatorOperation without setConfigurations, so its
  // table row reports settableConfigurations as false.
  const Configurations& configurations() const override { return configurations_; }
  void detect(TriggeredBy, CheckOperation::Completion) override {}

 private:
  // The first test compares against this one-entry map to prove the getter's result comes from the
  // subclass.
  Configurations configurations_{{"supplied", "by subclass"}};
};

// One table row: the expected values for one operation class plus factories that build its Probe
// subclass.
struct Entry {
  std::string name;
  // The check type that the class stores; none for InstalledAppsOperation.
  std::optional<CheckType> type;
  // Expected result of runtimeCheck() on a freshly built operation.
  bool runtimeCheck;
  // Set by entry() only when the class has a callable setConfigurations; when false,
  // makeConfigured stays null and must not be called.
  bool settableConfigurations;
  // Builds a default Probe<Op>, returned as the common CheckOperation base.
  std::function<std::unique_ptr<CheckOperation>()> make;
  // Calls setConfigurations on a fresh operation and returns it.
  std::function<std::unique_ptr<CheckOperation>(Configurations)> makeConfigured;
};

// Builds a row for Op and fills in the configured factory only if Op accepts setConfigurations.
template <class Op>
Entry entry(std::string name, std::optional<CheckType> type, bool runtimeCheck) {
  // Stops a concrete class from entering the table, since the rows rely on Probe to make the class
  // constructible.
  static_assert(std::is_abstract_v<Op>, "only a platform subclass is ever constructed");
  // settableConfigurations starts false and makeConfigured null; the if constexpr below switches
  // both on together.
  Entry e{std::move(name), type, runtimeCheck, false, [] { return std::make_unique<Probe<Op>>(); },
          nullptr};
  // The requires-expression is evaluated at compile time, so a class without setConfigurations
  // does not fail to compile; its branch is simply dropped.
  if constexpr (requires(Op & op, Configurations c) { op.setConfigurations(c); }) {
    e.settableConfigurations = true;
    e.makeConfigured = [](Configurations configurations) {
      auto op = std::make_unique<Probe<Op>>();
      // The map is moved in because the lambda took it by value and has no further use for it.
      op->setConfigurations(std::move(configurations));
      return op;
    };
  }
  return e;
}

// The function-local static is built once on first use, so the factories inside the rows are
// created only once for all tests.
const std::vector<Entry>& operations() {
  static const std::vector<Entry> all = {
      entry<InternalDirectionConflictsOperation>("InternalDirectionConflictsOperation",
                                                 CheckType::INTERNAL_DIR_CONFLICTS, false),
      entry<MultiplePackageNamesInstalledOperation>("MultiplePackageNamesInstalledOperation",
                                                    CheckType::MULTIPLE_PACKAGE_NAME_INSTALLED,
                                                    false),
      entry<ProcMapsOperation>("ProcMapsOperation", CheckType::SUSPICIOUS_PROC_MAPS, false),
      entry<AppDebuggableOperation>("AppDebuggableOperation", CheckType::APP_DEBUGGABLE, true),
      entry<AppSignatureValidationOperation>("AppSignatureValidationOperation",
                                             CheckType::APP_SIGNATURE, false),
      entry<DevMenuOperation>("DevMenuOperation", CheckType::DEV_MENU_ENABLED, true),
      entry<InstalledAppsOperation>("InstalledAppsOperation", std::nullopt, true),
      entry<StoreValidationOperation>("StoreValidationOperation", CheckType::STORE_VALIDATION,
                                      false),
      entry<EmulatorOperation>("EmulatorOperation", CheckType::EMULATOR_CLIENT_LIB, false),
      entry<LocationMockFlagsOperation>("LocationMockFlagsOperation",
                                        CheckType::MOCK_LOCATION_FLAGS, true),
      entry<MultipleDisplaysOperation>("MultipleDisplaysOperation", CheckType::MULTIPLE_DISPLAYS,
                                       true),
      entry<JailbreakDYLDSuspiciousLibrariesOperation>(
          "JailbreakDYLDSuspiciousLibrariesOperation",
          CheckType::JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES, false),
      entry<JailbreakFridaOperation>("JailbreakFridaOperation",
                                     CheckType::JAILBREAK_FRIDA_DETECTION, false),
      entry<JailbreakSandboxOperation>("JailbreakSandboxOperation", CheckType::JAILBREAK_SANDBOX,
                                       false),
      entry<JailbreakSuspiciousAppsPathOperation>("JailbreakSuspiciousAppsPathOperation",
                                                  CheckType::JAILBREAK_SUSPICIOUS_APPS_PATH, false),
      entry<JailbreakSuspiciousSystemPathsOperation>("JailbreakSuspiciousSystemPathsOperation",
                                                     CheckType::JAILBREAK_SUSPICIOUS_SYSTEM_PATHS,
                                                     false),
      entry<JailbreakURISchemesOperation>("JailbreakURISchemesOperation",
                                          CheckType::JAILBREAK_URI_SCHEMES_DETECTION, false),
      entry<RootOperation>("RootOperation", CheckType::ROOT_CLIENT_LIB, false),
      entry<NetworkInterfaceOperation>("NetworkInterfaceOperation",
                                       CheckType::NETWORK_INTERFACE_IS_OTHER, true),
      entry<NetworkNotVpnOperation>("NetworkNotVpnOperation", CheckType::NET_CAPABILITY_NOT_VPN,
                                    true),
      entry<NetworkTransportCapabilityOperation>("NetworkTransportCapabilityOperation",
                                                 CheckType::TRANSPORT_VPN, true),
      entry<VpnNetworkIPSECOperation>("VpnNetworkIPSECOperation", CheckType::NETWORK_NAME_IS_IPSEC,
                                      true),
      entry<VpnNetworkPPPOperation>("VpnNetworkPPPOperation", CheckType::NETWORK_NAME_IS_PPP, true),
      entry<VpnNetworkPPTPOperation>("VpnNetworkPPTPOperation", CheckType::NETWORK_NAME_IS_PPTP,
                                     true),
      entry<VpnNetworkTAPOperation>("VpnNetworkTAPOperation", CheckType::NETWORK_NAME_IS_TAP, true),
      entry<VpnNetworkTUNOperation>("VpnNetworkTUNOperation", CheckType::NETWORK_NAME_IS_TUN, true),
      entry<VpnNetworkUTUNOperation>("VpnNetworkUTUNOperation", CheckType::NETWORK_NAME_IS_UTUN,
                                     true),
  };
  // Row order does not matter: the first test checks each row alone, and the second sorts the
  // types before comparing.
  return all;
}

// Every row's fresh operation must match its expected type and runtime flag, and must start with
// empty configurations unless a subclass supplies them.
TEST(OperationsTest, FreshOperationHasItsTypeRuntimeFlagAndEmptyConfigurations) {
  // The count has to be raised along with the table, so a forgotten row or an accidental extra one
  // fails here.
  ASSERT_EQ(operations().size(), 27U);
  for (const auto& e : operations()) {
    // Labels each failure with the class name, since all rows share one loop.
    SCOPED_TRACE(e.name);
    const auto op = e.make();
    EXPECT_EQ(op->runtimeCheck(), e.runtimeCheck);
    if (e.type) {
      EXPECT_EQ(op->type(), *e.type);
    } else {
      EXPECT_EQ(op->type(), CheckType::ROOT_APPS_DETECTED);  // the subclass's own
    }
    // EmulatorOperation is the only row expected to lack setConfigurations.
    EXPECT_EQ(e.settableConfigurations, e.name != "EmulatorOperation");
    if (e.settableConfigurations) {
      EXPECT_TRUE(op->configurations().empty());
      // The pair with an empty key and empty value shows that setConfigurations keeps such entries
      // as given: both pairs must come back unchanged.
      const Configurations configurations{{"stores", "a,b"}, {"", ""}};
      EXPECT_EQ(e.makeConfigured(configurations)->configurations(), configurations);
    } else {
      EXPECT_EQ(op->configurations(), (Configurations{{"supplied", "by subclass"}}));
    }
  }
}

// Catches a check type with no operation class as well as two classes storing the same type.
TEST(OperationsTest, EveryCheckTypeWithAnOperationClassHasExactlyOne) {
  std::vector<CheckType> stored;
  for (const auto& e : operations()) {
    // The InstalledAppsOperation row has no type, so it adds nothing here.
    if (e.type) {
      stored.push_back(*e.type);
    }
  }
  std::vector<CheckType> expected;
  for (const CheckType type : enumEntries<CheckType>()) {
    const std::string_view name = toString(type);
    // App-list types such as MOCK_LOC_APPS_DETECTED and ROOT_APPS_DETECTED are excluded, as is
    // OTHER. ROOT_APPS_DETECTED comes only from the InstalledAppsOperation subclass, and
    // MOCK_LOC_APPS_DETECTED only from setType.
    if (!name.ends_with("_APPS_DETECTED") && type != CheckType::OTHER) {
      expected.push_back(type);
    }
  }
  // expected is never sorted, so the equality below also requires enumEntries to list CheckType in
  // ascending underlying-value order. A type stored twice adds an element, so the sizes differ and
  // the test fails.
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, expected);
}

// A second call must drop keys from the first: after it, "other" is gone and only "stores" with
// "c" remains.
TEST(OperationsTest, SetConfigurationsReplacesTheWholeMap) {
  Probe<StoreValidationOperation> op;
  op.setConfigurations({{"stores", "a"}, {"other", "b"}});
  op.setConfigurations({{"stores", "c"}});
  EXPECT_EQ(op.configurations(), (Configurations{{"stores", "c"}}));
}

// setType overrides the type the class stores by default, MOCK_LOCATION_FLAGS in the table.
TEST(OperationsTest, LocationMockFlagsTypeIsSettable) {
  Probe<LocationMockFlagsOperation> op;
  op.setType(CheckType::MOCK_LOC_APPS_DETECTED);
  EXPECT_EQ(op.type(), CheckType::MOCK_LOC_APPS_DETECTED);
}

// Pins each class constant to its literal text, so renaming a constant's value fails here.
TEST(OperationsTest, ClassConstants) {
  const struct {
    std::string_view value;
    std::string_view expected;
  } cases[] = {
      {InternalDirectionConflictsOperation::SUSPICIOUS_PACKAGE_CONFIG,
       "suspicious_internal_path_name_texts"},
      {AppSignatureValidationOperation::APP_SIGNATURE, "app_signature"},
      {InstalledAppsOperation::SUSPICIOUS_APPS_CONFIG, "suspicious_apps"},
      {StoreValidationOperation::CONFIGURATION_KEY, "stores"},
      {VpnNetworkIPSECOperation::IPSEC_NETWORK_NAME, "ipsec"},
      {VpnNetworkPPPOperation::PPP_NETWORK_NAME, "ppp"},
      {VpnNetworkPPTPOperation::PPTP_NETWORK_NAME, "pptp"},
      {VpnNetworkTAPOperation::TAP_NETWORK_NAME, "tap"},
      {VpnNetworkTUNOperation::TUN_NETWORK_NAME, "tun"},
      {VpnNetworkUTUNOperation::UTUN_NETWORK_NAME, "utun"},
  };
  // Each pair is compared as string_view, so only the characters count, not where the constants
  // are stored.
  for (const auto& c : cases) {
    EXPECT_EQ(c.value, c.expected);
  }
}

}  // namespace
}  // namespace zentavo::core
