/*
 * Implements the device-identity database on the shared SQL driver. Its schema creates the Device
 * table in a new file and has nothing to migrate. The database object gives its driver to the one
 * query object and forwards transactions to the driver.
 */
#include "db/zentavo_database.hpp"

#include <string_view>
#include <utility>

namespace zentavo::core::db {
namespace {

constexpr std::string_view kCreateDeviceTable =
    "CREATE TABLE Device(\n"
    "    applicationBundle TEXT NOT NULL,\n"
    "    brand TEXT NOT NULL,\n"
    "    model TEXT NOT NULL,\n"
    "    deviceSeed TEXT NOT NULL,\n"
    "    timestamp INTEGER NOT NULL\n"
    ")";

}  // namespace

const std::shared_ptr<const SqlSchema>& ZentavoDatabase::Schema::instance() {
  // Never destroyed: a worker may still open the database while the process exits.
  static const auto* const schema =
      new std::shared_ptr<const SqlSchema>(std::make_shared<const Schema>());
  return *schema;
}

void ZentavoDatabase::Schema::create(SqlDriver& driver) const {
  // Runs on the write connection that the driver holds while opening a new file. It is not cached
  // and binds no parameters.
  driver.execute(std::nullopt, kCreateDeviceTable, 0);
}

void ZentavoDatabase::Schema::migrate(SqlDriver& /*driver*/, std::int64_t /*oldVersion*/,
                                      std::int64_t /*newVersion*/) const {}

ZentavoDatabase::ZentavoDatabase(std::shared_ptr<SqlDriver> driver)
    : driver_(std::move(driver)), queries_(driver_) {}

void ZentavoDatabase::transaction(const std::function<void()>& body) const {
  driver_->transaction(body);
}

}  // namespace zentavo::core::db
