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

// The rows of the table, read over a connection of its own.
std::int64_t rowCount(const std::filesystem::path& folder) {
  std::int64_t count = -1;
  db::DatabaseDriverFactory(folder).createDriver()->executeQuery(
      std::nullopt, "SELECT count(*) FROM Device",
      [&count](db::SqlCursor& cursor) {
        if (cursor.next())
          count = cursor.getLong(0).value_or(-1);
      },
      0);
  return count;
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

// Rows whose identifier cannot be sent as a header value (dated ahead by a clock set back, or
// written by hand) are never the current identifier: the newest one that can be sent is, and
// they are removed when found.
TEST(DeviceLocalDataSourceTest, ARowWhoseIdentifierCannotBeSentIsNeverChosenAndIsRemoved) {
  const std::string unsendable[] = {"dev\r\nX-Evil: 1", std::string("dev\0X-Evil", 10),
                                    "X-Evil" + std::string(16 * 1024, 'a')};
  for (const auto& identifier : unsendable) {
    platform::testing::TemporaryDirectory folder;
    auto source = dataSourceIn(folder.path());
    ASSERT_TRUE(source->saveDeviceID(DeviceEntity("current", "b", "m", "s", 100)).has_value());
    ASSERT_TRUE(source->saveDeviceID(DeviceEntity(identifier, "b", "m", "s", 400)).has_value());
    ASSERT_TRUE(source->saveDeviceID(DeviceEntity(identifier, "b", "m", "s", 300)).has_value());
    ASSERT_TRUE(source->saveDeviceID(DeviceEntity("bad\tid", "b", "m", "s", 200)).has_value());
    EXPECT_EQ(source->getDeviceID().value(), "current");
    EXPECT_EQ(rowCount(folder.path()), 1);
    EXPECT_EQ(source->getDeviceID().value(), "current");
  }
  // Only rows that cannot be sent: none is chosen.
  platform::testing::TemporaryDirectory folder;
  auto source = dataSourceIn(folder.path());
  ASSERT_TRUE(source->saveDeviceID(DeviceEntity("a\nb", "b", "m", "s", 1)).has_value());
  EXPECT_EQ(source->getDeviceID().error(), Failure::DatabaseError());
  EXPECT_EQ(rowCount(folder.path()), 0);
  ASSERT_TRUE(source->saveDeviceID(DeviceEntity("older", "b", "m", "s", 0)).has_value());
  EXPECT_EQ(source->getDeviceID().value(), "older");
}

TEST(DeviceLocalDataSourceTest, AnUnopenableFileFailsReadsAsDatabaseErrorAndRaisesOnWrites) {
  auto source = dataSourceIn("/dev/null");
  EXPECT_EQ(source->getDeviceID().error(), Failure::DatabaseError());
  EXPECT_THROW((void)source->saveDeviceID(DeviceEntity("id", "b", "m", "s", 1)), db::SqlException);
}

}  // namespace
}  // namespace zentavo::core
