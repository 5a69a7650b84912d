/*
 * Builds a new driver on each call, pairing ZentavoDatabase's schema instance with <application
 * support>/databases/Zentavo.Database.db.
 */
#include "db/database_driver_factory.hpp"

#include "db/zentavo_database.hpp"

namespace zentavo::core::db {

std::shared_ptr<SqlDriver> DatabaseDriverFactory::createDriver() const {
  return std::make_shared<SqlDriver>(ZentavoDatabase::Schema::instance(),
                                     applicationSupportDirectory_ / kFolderName / kFileName);
}

}  // namespace zentavo::core::db
