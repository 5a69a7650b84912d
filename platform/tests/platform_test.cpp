/*
 * Checks that currentPlatform is the system platform except while a ScopedFakePlatform lives, when
 * the fake platform and its file manager are in force, and that the system platform gives the main
 * bundle and the same file manager each time.
 */
#include "zentavo/platform/platform.hpp"
#include "zentavo/platform/testing/fake_platform.hpp"

#include <gtest/gtest.h>

namespace zentavo::platform {
namespace {

TEST(PlatformTest, FakeIsInForceWhileItsScopeLasts) {
  EXPECT_EQ(&currentPlatform(), &systemPlatform());
  {
    testing::ScopedFakePlatform fake;
    EXPECT_EQ(&currentPlatform(), &fake.platform());
    EXPECT_EQ(currentPlatform().fileManager().get(), &fake->fakeFileManager());
  }
  EXPECT_EQ(&currentPlatform(), &systemPlatform());
}

TEST(PlatformTest, SystemPlatformServesTheMainBundle) {
  EXPECT_EQ(systemPlatform().mainBundle(), mainBundle());
  EXPECT_EQ(systemPlatform().fileManager(), systemPlatform().fileManager());
}

}  // namespace
}  // namespace zentavo::platform
