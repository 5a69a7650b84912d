#pragma once
// ZentavoDatabaseQueries: the statements of the device-identity table. Every parameter is bound,
// never written into the SQL text. Made once with its database and shared by every thread; the
// driver serialises the statements.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "db/query.hpp"
#include "db/sql_driver.hpp"
#include "zentavo/shared/db/device.hpp"

namespace zentavo::core::db {

class ZentavoDatabaseQueries {
 public:
  // The columns of a row as the mapper of getLatestDevice receives them, in table order.
  using DeviceColumns =
      std::tuple<std::string, std::string, std::string, std::string, std::int64_t>;

  explicit ZentavoDatabaseQueries(std::shared_ptr<SqlDriver> driver);

  // The row with the greatest timestamp (at most one), each row handed to `mapper` as
  // (applicationBundle, brand, model, deviceSeed, timestamp). A column read as NULL raises.
  template <class Mapper>
  auto getLatestDevice(Mapper mapper) const {
    using T = std::invoke_result_t<const Mapper&, std::string, std::string, std::string,
                                   std::string, std::int64_t>;
    return Query<T>(driver_, latestDeviceQuery(), [mapper = std::move(mapper)](SqlCursor& cursor) {
      return std::apply(mapper, readDeviceColumns(cursor, 0, latestDeviceQuery().label));
    });
  }
  Query<Device> getLatestDevice() const;
  // The same row with SQLite's row identifier, so that a repair removes exactly the row that it
  // read, whatever storage class its values were written with.
  Query<std::pair<std::int64_t, Device>> getLatestDeviceWithRowId() const;

  // Appends the row; then the listeners of "Device" are told.
  void insertDevice(const Device& device) const;
  // Deletes every row; then the listeners of "Device" are told.
  void deleteDevice() const;
  // Deletes the row with the row identifier `rowId`, when it is still there; then the listeners
  // of "Device" are told.
  void deleteDeviceWithRowId(std::int64_t rowId) const;

 private:
  static QueryInfo latestDeviceQuery();
  // The five columns from the column `first` on; `query` names the query in an error.
  static DeviceColumns readDeviceColumns(SqlCursor& cursor, int first, std::string_view query);

  std::shared_ptr<SqlDriver> driver_;
};

}  // namespace zentavo::core::db
