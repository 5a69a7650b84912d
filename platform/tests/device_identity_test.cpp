/*
 * Checks how the Linux device identity derives its answers: the system version is parsed from a
 * kernel release string, the vendor from a bundle identifier, and the per-vendor identifier from
 * machine-id content combined with that vendor. The free functions in detail are tested on tables
 * of inputs. LinuxDeviceIdentity is then built over a fake bundle, a temporary machine-id file and
 * an injected kernel-release source, to show it puts them together. A last test covers the
 * in-memory fake identity.
 */
#include "device_identity_linux.hpp"
#include "zentavo/platform/testing/fake_bundle.hpp"
#include "zentavo/platform/testing/fake_device_identity.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace zentavo::platform {
namespace {

using detail::LinuxDeviceIdentity;
using testing::FakeBundle;

TEST(KernelRelease, LeadingNumbersBecomeTheSystemVersion) {
  const std::pair<std::string, std::string> cases[] = {
      {"6.1.0-18-amd64", "6.1.0"},
      {"5.15.0-91-generic", "5.15.0"},
      {"6.18.44-fc-v1607", "6.18.44"},
      {"4.19", "4.19"},
      {"6", "6"},
      {"6.8.12.3", "6.8.12"},
      {"5.10.0rc1", "5.10.0"},
      {"5.10-rc1", "5.10"},
      {"6.1.", "6.1"},
      {"6..1", "6"},
      {"", "0"},
      {"abc", "0"},
      {"v6.1", "0"},
      {"10.0.22621+wsl", "10.0.22621"},
  };
  for (const auto& [release, version] : cases) {
    EXPECT_EQ(detail::systemVersionFromKernelRelease(release), version) << release;
  }
}

TEST(VendorOf, DropsTheLastComponent) {
  // The vendor is everything before the last dot, so "com.acme.shop.beta" gives "com.acme.shop". A
  // name without a dot is its own vendor, and a trailing dot leaves "com".
  const std::pair<std::string, std::string> cases[] = {
      {"com.acme.shop", "com.acme"},
      {"com.acme.shop.beta", "com.acme.shop"},
      {"shop", "shop"},
      {"", ""},
      {"com.", "com"},
  };
  for (const auto& [identifier, vendor] : cases) {
    EXPECT_EQ(detail::vendorOf(identifier), vendor) << identifier;
  }
}

constexpr char kMachineId[] = "3d1219c7c4c5404aaa1f6d2a48adfda4\n";

// The result must have the shape of a version 4 UUID in upper case, with the variant nibble 8, 9,
// A or B.
TEST(IdentifierForVendor, IsAnUpperCaseUuidStablePerVendorAndMachine) {
  const auto shop = detail::identifierForVendor(kMachineId, "com.acme");
  ASSERT_TRUE(shop.has_value());
  EXPECT_THAT(*shop, ::testing::MatchesRegex(
                         "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));

  // Upper-case hex without the trailing newline gives the same identifier, so letter case and the
  // newline of the machine-id content make no difference.
  EXPECT_EQ(detail::identifierForVendor("3D1219C7C4C5404AAA1F6D2A48ADFDA4", "com.acme"), shop);
  // Changing the vendor, or a single hex digit of the machine id, changes the identifier.
  EXPECT_NE(detail::identifierForVendor(kMachineId, "com.other"), shop);
  EXPECT_NE(detail::identifierForVendor("0d1219c7c4c5404aaa1f6d2a48adfda4", "com.acme"), shop);
}

TEST(IdentifierForVendor, NeedsAMachineIdentifier) {
  // Each of these is refused: empty content, a non-hex word, 31 digits, a non-hex last digit, and
  // the dashed UUID form.
  for (const std::string content :
       {"", "uninitialized\n", "3d1219c7c4c5404aaa1f6d2a48adfda",
        "3d1219c7c4c5404aaa1f6d2a48adfdaz", "3d1219c7-c4c5-404a-aa1f-6d2a48adfda4"}) {
    EXPECT_EQ(detail::identifierForVendor(content, "com.acme"), std::nullopt) << content;
  }
}

TEST(LinuxDeviceIdentityTest, ReadsTheKernelReleaseAndTheMachineIdFile) {
  testing::TemporaryDirectory folder;
  const auto machineId = folder.path() / "machine-id";
  std::ofstream(machineId) << kMachineId;
  const auto bundle = FakeBundle::withIdentity("com.acme.shop", "1.0", "1");

  // The third argument replaces reading the real kernel release. The vendor "com.acme" comes from
  // dropping the last component of the bundle identifier.
  LinuxDeviceIdentity identity(bundle, machineId, [] { return std::string("6.1.0-18-amd64"); });
  EXPECT_EQ(identity.systemName(), "Linux");
  EXPECT_EQ(identity.systemVersion(), "6.1.0");
  EXPECT_EQ(identity.identifierForVendor(), detail::identifierForVendor(kMachineId, "com.acme"));

  // Two applications of one vendor share the identifier.
  const auto sibling = FakeBundle::withIdentity("com.acme.wallet", "2.0", "9");
  // This identity is built without a kernel-release source, for a second bundle whose identifier
  // has the same vendor.
  EXPECT_EQ(LinuxDeviceIdentity(sibling, machineId).identifierForVendor(),
            identity.identifierForVendor());

  // A machine-id path that does not exist yields no identifier rather than failing.
  EXPECT_EQ(LinuxDeviceIdentity(bundle, folder.path() / "absent").identifierForVendor(),
            std::nullopt);
}

TEST(LinuxDeviceIdentityTest, RealKernelReleaseGivesANumber) {
  // With only a bundle, the running kernel's real release is parsed, so the check is a pattern of
  // one to three numbers rather than a fixed value.
  LinuxDeviceIdentity identity(std::make_shared<FakeBundle>());
  EXPECT_THAT(identity.systemVersion(), ::testing::MatchesRegex("[0-9]+(\\.[0-9]+){0,2}"));
}

TEST(FakeDeviceIdentityTest, ServesWhatTheTestSets) {
  // The fake returns whatever the setters stored, including an absent identifier.
  testing::FakeDeviceIdentity identity;
  identity.setSystemVersion("17.5.1");
  identity.setIdentifierForVendor(std::nullopt);
  EXPECT_EQ(identity.systemVersion(), "17.5.1");
  EXPECT_EQ(identity.identifierForVendor(), std::nullopt);
}

}  // namespace
}  // namespace zentavo::platform
