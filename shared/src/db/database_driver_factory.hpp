#pragma once
// DatabaseDriverFactory: makes the SQL driver of the device-identity database, the file
// "Zentavo.Database.db" in the folder "databases" under the application-support folder given to
// it. Making the driver creates that folder; the file is opened at the first statement.

#include <filesystem>
#include <memory>
#include <string_view>

#include "db/sql_driver.hpp"

namespace zentavo::core::db {

class DatabaseDriverFactory {
 public:
  static constexpr std::string_view kFolderName = "databases";
  static constexpr std::string_view kFileName = "Zentavo.Database.db";

  explicit DatabaseDriverFactory(std::filesystem::path applicationSupportDirectory)
      : applicationSupportDirectory_(std::move(applicationSupportDirectory)) {}

  // The driver of <application support>/databases/Zentavo.Database.db for ZentavoDatabase's
  // schema. Does not raise: a folder that cannot be created makes the first statement fail.
  std::shared_ptr<SqlDriver> createDriver() const;

 private:
  std::filesystem::path applicationSupportDirectory_;
};

}  // namespace zentavo::core::db
