#pragma once
// SqlSchema: the tables of one database file and its version. The driver asks it, while opening
// the file, to create the tables of a new file or to migrate an older one; it is then called on
// the opening thread with the driver's write connection held. Implementations are stateless.

#include <cstdint>

namespace zentavo::core::db {

class SqlDriver;

class SqlSchema {
 public:
  virtual ~SqlSchema() = default;

  // The version that the file is marked with once created or migrated (PRAGMA user_version).
  virtual std::int64_t version() const = 0;
  // Creates every table of a new file (stored version 0).
  virtual void create(SqlDriver& driver) const = 0;
  // Brings a file of an older version up to `newVersion`.
  virtual void migrate(SqlDriver& driver, std::int64_t oldVersion,
                       std::int64_t newVersion) const = 0;
};

}  // namespace zentavo::core::db
