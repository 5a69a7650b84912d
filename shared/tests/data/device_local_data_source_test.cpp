#include "data/db/device_local_data_source_impl.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/database_driver_factory.hpp"
#include "db/sql_exception.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::core {
namespace {

using exceptions::Failure;

std::shared_ptr<DeviceLocalDataSourceImpl> dataSourceIn(const std::filesystem::path& folder) {
  auto driver = db::DatabaseDriverFactory(folder).createDriver();
  return std::make_shared<DeviceLocalDataSourceImpl>(std::make_shared<db::ZentavoDatabase>(driver));
}

TEST(DeviceLocalDataSourceTest, TheNewestRowByTimestampIsTheCurrentIdentifierAcrossReopening) {
  platform::testing::TemporaryDirectory folder;
  {
    auto source = dataSourceIn(folder.path());
    const auto empty = source->getDeviceID();
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error(), Failure::DatabaseError());

    ASSERT_TRUE(
        source->saveDeviceID(DeviceEntity("newer", "Apple", "iPhone", "s", 200)).has_value());
    ASSERT_TRUE(
        source->saveDeviceID(DeviceEntity("older", "Apple", "iPhone", "s", 100)).has_value());
    EXPECT_EQ(source->getDeviceID().value(), "newer");
  }
  auto reopened = dataSourceIn(folder.path());
  EXPECT_EQ(reopened->getDeviceID().value(), "newer");
  ASSERT_TRUE(reopened->clearAll().has_value());
  EXPECT_EQ(reopened->getDeviceID().error(), Failure::DatabaseError());
}

TEST(DeviceLocalDataSourceTest, AnUnopenableFileFailsReadsAsDatabaseErrorAndRaisesOnWrites) {
  auto source = dataSourceIn("/dev/null");
  EXPECT_EQ(source->getDeviceID().error(), Failure::DatabaseError());
  EXPECT_THROW((void)source->saveDeviceID(DeviceEntity("id", "b", "m", "s", 1)), db::SqlException);
}

}  // namespace
}  // namespace zentavo::core
