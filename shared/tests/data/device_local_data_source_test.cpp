#include "data/db/device_local_data_source_impl.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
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

// Rows that cannot be sent, dated newest over one healthy row, as another program or an earlier
// release may have left them: an identifier stored as a BLOB, or more of them than one read
// removes. Each read removes the rows it read by their row identifier, at most 16, and uses the
// row that follows them whenever there is one.
struct StoredRowsCase {
  const char* name;
  int unsendableRows;
  bool storedAsBlob;
  std::int64_t rowsLeftAfterFirstRead;  // the healthy one among them
  bool firstReadFindsTheHealthyRow;
  friend void PrintTo(const StoredRowsCase& c, std::ostream* os) { *os << c.name; }
};

class StoredRowsTest : public ::testing::TestWithParam<StoredRowsCase> {};

TEST_P(StoredRowsTest, NoStoredRowLocksTheHealthyOneOut) {
  const StoredRowsCase& c = GetParam();
  platform::testing::TemporaryDirectory folder;
  auto source = dataSourceIn(folder.path());
  ASSERT_TRUE(source->saveDeviceID(DeviceEntity("healthy", "b", "m", "s", 100)).has_value());
  auto writer = db::DatabaseDriverFactory(folder.path()).createDriver();
  for (int i = 0; i < c.unsendableRows; ++i) {
    const std::string sql = c.storedAsBlob
                                ? "INSERT INTO Device VALUES (CAST(? AS BLOB), 'b', 'm', 's', ?)"
                                : "INSERT INTO Device VALUES (?, 'b', 'm', 's', ?)";
    writer->execute(std::nullopt, sql, 2, [i](db::SqlPreparedStatement& statement) {
      statement.bindString(0, "dev\x1b" + std::to_string(i));
      statement.bindLong(1, 200 + i);
    });
  }
  if (c.storedAsBlob) {
    std::string type;
    writer->executeQuery(
        std::nullopt, "SELECT typeof(applicationBundle) FROM Device ORDER BY timestamp DESC",
        [&type](db::SqlCursor& cursor) {
          if (cursor.next())
            type = cursor.getString(0).value_or("");
        },
        0);
    ASSERT_EQ(type, "blob");
  }

  const auto first = source->getDeviceID();
  if (c.firstReadFindsTheHealthyRow) {
    EXPECT_EQ(first.value(), "healthy");
  } else {
    EXPECT_EQ(first.error(), Failure::DatabaseError());
  }
  EXPECT_EQ(rowCount(folder.path()), c.rowsLeftAfterFirstRead);
  EXPECT_EQ(source->getDeviceID().value(), "healthy");
  EXPECT_EQ(rowCount(folder.path()), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoredRowsTest,
                         ::testing::Values(StoredRowsCase{"OneBlobWithAControlCharacter", 1, true,
                                                          1, true},
                                           StoredRowsCase{"SixteenBlobs", 16, true, 1, true},
                                           StoredRowsCase{"OneText", 1, false, 1, true},
                                           StoredRowsCase{"FifteenTexts", 15, false, 1, true},
                                           StoredRowsCase{"SixteenTexts", 16, false, 1, true},
                                           // One more than a read removes: the next read goes on.
                                           StoredRowsCase{"SeventeenTexts", 17, false, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceLocalDataSourceTest, AnUnopenableFileFailsReadsAsDatabaseErrorAndRaisesOnWrites) {
  auto source = dataSourceIn("/dev/null");
  EXPECT_EQ(source->getDeviceID().error(), Failure::DatabaseError());
  EXPECT_THROW((void)source->saveDeviceID(DeviceEntity("id", "b", "m", "s", 1)), db::SqlException);
}

}  // namespace
}  // namespace zentavo::core
