/*
 * Implements the Device statements on the SQL driver. Each statement has a fixed cache key and SQL
 * text. Reads return Query objects whose row mappers take the five Device columns through
 * readDeviceColumns. Every write runs through the driver's execute and then tells the listeners of
 * the "Device" key. A NULL in any column raises SqlException rather than giving a default value.
 */
#include "db/zentavo_database_queries.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "db/sql_exception.hpp"

namespace zentavo::core::db {
namespace {

// Keys of the prepared-statement cache.
constexpr int kGetLatestDevice = 0;
constexpr int kInsertDevice = 1;
constexpr int kDeleteDevice = 2;
constexpr int kGetLatestDeviceWithRowId = 3;
constexpr int kDeleteDeviceWithRowId = 4;

// Named as the source in each QueryInfo and in the messages of required().
constexpr std::string_view kSourceFile = "ZentavoDatabase.sq";

// LIMIT 1 keeps at most one row. When several rows share the greatest timestamp, SQLite picks
// which one is returned.
constexpr std::string_view kGetLatestDeviceSql =
    "SELECT Device.applicationBundle, Device.brand, Device.model, Device.deviceSeed, "
    "Device.timestamp FROM Device ORDER BY timestamp DESC LIMIT 1";
// The placeholders follow the column order, and insertDevice binds them as parameters 0 to 4.
constexpr std::string_view kInsertDeviceSql =
    "INSERT INTO Device(applicationBundle, brand, model, deviceSeed, timestamp)\n"
    "VALUES (?, ?, ?, ?, ?)";
constexpr std::string_view kDeleteDeviceSql = "DELETE FROM Device";
// The same row as getLatestDevice, led by SQLite's row identifier.
constexpr std::string_view kGetLatestDeviceWithRowIdSql =
    "SELECT Device.rowid, Device.applicationBundle, Device.brand, Device.model, "
    "Device.deviceSeed, Device.timestamp FROM Device ORDER BY timestamp DESC LIMIT 1";
// By the row identifier: a value compared with a bound text would miss a row whose value was
// stored as a BLOB, since SQLite compares by storage class.
constexpr std::string_view kDeleteDeviceWithRowIdSql = "DELETE FROM Device WHERE rowid = ?";

const std::vector<std::string>& deviceKeys() {
  // Never destroyed: a worker may still run a query while the process exits.
  static const auto* const keys = new std::vector<std::string>{"Device"};
  return *keys;
}

// Turns an absent column value into a SqlException with code 0, since the failure is not SQLite's
// own. For example, a NULL brand read by getLatestDevice gives "Column brand of getLatestDevice
// (ZentavoDatabase.sq) is NULL".
template <class T>
T required(std::optional<T> value, std::string_view column, std::string_view query) {
  if (!value) {
    throw SqlException("Column " + std::string(column) + " of " + std::string(query) + " (" +
                           std::string(kSourceFile) + ") is NULL",
                       0);
  }
  return std::move(*value);
}

}  // namespace

ZentavoDatabaseQueries::ZentavoDatabaseQueries(std::shared_ptr<SqlDriver> driver)
    : driver_(std::move(driver)) {}

QueryInfo ZentavoDatabaseQueries::latestDeviceQuery() {
  // The key, SQL and label used by the generic getLatestDevice, both for the query and in its
  // mapper's error messages.
  return QueryInfo{kGetLatestDevice, kGetLatestDeviceSql, kSourceFile, "getLatestDevice"};
}

ZentavoDatabaseQueries::DeviceColumns ZentavoDatabaseQueries::readDeviceColumns(
    SqlCursor& cursor, int first, std::string_view query) {
  // Read in column order, as the five values the mapper receives.
  std::string applicationBundle = required(cursor.getString(first), "applicationBundle", query);
  std::string brand = required(cursor.getString(first + 1), "brand", query);
  std::string model = required(cursor.getString(first + 2), "model", query);
  std::string deviceSeed = required(cursor.getString(first + 3), "deviceSeed", query);
  const std::int64_t timestamp = required(cursor.getLong(first + 4), "timestamp", query);
  return {std::move(applicationBundle), std::move(brand), std::move(model), std::move(deviceSeed),
          timestamp};
}

Query<Device> ZentavoDatabaseQueries::getLatestDevice() const {
  // Uses the generic overload with a mapper that builds the Device from the five columns in their
  // order.
  return getLatestDevice([](std::string applicationBundle, std::string brand, std::string model,
                            std::string deviceSeed, std::int64_t timestamp) {
    return Device{std::move(applicationBundle), std::move(brand), std::move(model),
                  std::move(deviceSeed), timestamp};
  });
}

Query<std::pair<std::int64_t, Device>> ZentavoDatabaseQueries::getLatestDeviceWithRowId() const {
  static constexpr QueryInfo kInfo{kGetLatestDeviceWithRowId, kGetLatestDeviceWithRowIdSql,
                                   kSourceFile, "getLatestDeviceWithRowId"};
  return Query<std::pair<std::int64_t, Device>>(driver_, kInfo, [](SqlCursor& cursor) {
    // Column 0 is the rowid, so the Device columns start at index 1. A NULL rowid raises like any
    // other column.
    const std::int64_t rowId = required(cursor.getLong(0), "rowid", kInfo.label);
    auto [applicationBundle, brand, model, deviceSeed, timestamp] =
        readDeviceColumns(cursor, 1, kInfo.label);
    return std::pair{rowId, Device{std::move(applicationBundle), std::move(brand), std::move(model),
                                   std::move(deviceSeed), timestamp}};
  });
}

void ZentavoDatabaseQueries::insertDevice(const Device& device) const {
  // The count of 5 matches the five placeholders of kInsertDeviceSql, which are bound in the same
  // column order.
  driver_->execute(kInsertDevice, kInsertDeviceSql, 5, [&device](SqlPreparedStatement& statement) {
    statement.bindString(0, device.applicationBundle);
    statement.bindString(1, device.brand);
    statement.bindString(2, device.model);
    statement.bindString(3, device.deviceSeed);
    statement.bindLong(4, device.timestamp);
  });
  // Listeners are told only after execute returns, so a failing insert raises before any listener
  // hears of it. Inside a transaction, the driver waits for the commit before telling them.
  driver_->notifyListeners(deviceKeys());
}

void ZentavoDatabaseQueries::deleteDevice() const {
  driver_->execute(kDeleteDevice, kDeleteDeviceSql, 0);
  driver_->notifyListeners(deviceKeys());
}

void ZentavoDatabaseQueries::deleteDeviceWithRowId(std::int64_t rowId) const {
  // When no row has this rowid, the DELETE changes nothing and the returned count is ignored. The
  // listeners are still told.
  driver_->execute(kDeleteDeviceWithRowId, kDeleteDeviceWithRowIdSql, 1,
                   [rowId](SqlPreparedStatement& statement) { statement.bindLong(0, rowId); });
  driver_->notifyListeners(deviceKeys());
}

}  // namespace zentavo::core::db
