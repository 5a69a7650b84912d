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
constexpr int kDeleteDeviceWithIdentifier = 3;

constexpr std::string_view kSourceFile = "ZentavoDatabase.sq";

constexpr std::string_view kGetLatestDeviceSql =
    "SELECT Device.applicationBundle, Device.brand, Device.model, Device.deviceSeed, "
    "Device.timestamp FROM Device ORDER BY timestamp DESC LIMIT 1";
constexpr std::string_view kInsertDeviceSql =
    "INSERT INTO Device(applicationBundle, brand, model, deviceSeed, timestamp)\n"
    "VALUES (?, ?, ?, ?, ?)";
constexpr std::string_view kDeleteDeviceSql = "DELETE FROM Device";
constexpr std::string_view kDeleteDeviceWithIdentifierSql =
    "DELETE FROM Device WHERE applicationBundle = ?";

const std::vector<std::string>& deviceKeys() {
  // Never destroyed: a worker may still run a query while the process exits.
  static const auto* const keys = new std::vector<std::string>{"Device"};
  return *keys;
}

template <class T>
T required(std::optional<T> value, std::string_view column) {
  if (!value) {
    throw SqlException("Column " + std::string(column) + " of getLatestDevice (" +
                           std::string(kSourceFile) + ") is NULL",
                       0);
  }
  return std::move(*value);
}

}  // namespace

ZentavoDatabaseQueries::ZentavoDatabaseQueries(std::shared_ptr<SqlDriver> driver)
    : driver_(std::move(driver)) {}

QueryInfo ZentavoDatabaseQueries::latestDeviceQuery() {
  return QueryInfo{kGetLatestDevice, kGetLatestDeviceSql, kSourceFile, "getLatestDevice"};
}

ZentavoDatabaseQueries::DeviceColumns ZentavoDatabaseQueries::readDeviceColumns(SqlCursor& cursor) {
  // Read in column order, as the five values the mapper receives.
  std::string applicationBundle = required(cursor.getString(0), "applicationBundle");
  std::string brand = required(cursor.getString(1), "brand");
  std::string model = required(cursor.getString(2), "model");
  std::string deviceSeed = required(cursor.getString(3), "deviceSeed");
  const std::int64_t timestamp = required(cursor.getLong(4), "timestamp");
  return {std::move(applicationBundle), std::move(brand), std::move(model), std::move(deviceSeed),
          timestamp};
}

Query<Device> ZentavoDatabaseQueries::getLatestDevice() const {
  return getLatestDevice([](std::string applicationBundle, std::string brand, std::string model,
                            std::string deviceSeed, std::int64_t timestamp) {
    return Device{std::move(applicationBundle), std::move(brand), std::move(model),
                  std::move(deviceSeed), timestamp};
  });
}

void ZentavoDatabaseQueries::insertDevice(const Device& device) const {
  driver_->execute(kInsertDevice, kInsertDeviceSql, 5, [&device](SqlPreparedStatement& statement) {
    statement.bindString(0, device.applicationBundle);
    statement.bindString(1, device.brand);
    statement.bindString(2, device.model);
    statement.bindString(3, device.deviceSeed);
    statement.bindLong(4, device.timestamp);
  });
  driver_->notifyListeners(deviceKeys());
}

void ZentavoDatabaseQueries::deleteDevice() const {
  driver_->execute(kDeleteDevice, kDeleteDeviceSql, 0);
  driver_->notifyListeners(deviceKeys());
}

void ZentavoDatabaseQueries::deleteDeviceWithIdentifier(
    const std::string& applicationBundle) const {
  driver_->execute(kDeleteDeviceWithIdentifier, kDeleteDeviceWithIdentifierSql, 1,
                   [&applicationBundle](SqlPreparedStatement& statement) {
                     statement.bindString(0, applicationBundle);
                   });
  driver_->notifyListeners(deviceKeys());
}

}  // namespace zentavo::core::db
