#pragma once
// ZentavoDatabase: the device-identity database, made once at start-up on the SQL driver and
// never closed. It exposes its one query object and the driver's transactions; both may be used
// from any thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "db/sql_driver.hpp"
#include "db/sql_schema.hpp"
#include "db/zentavo_database_queries.hpp"

namespace zentavo::core::db {

class ZentavoDatabase {
 public:
  // Version 1: the table Device. There is nothing to migrate.
  class Schema final : public SqlSchema {
   public:
    static constexpr std::int64_t kVersion = 1;

    // The one instance that drivers of this database are made with.
    static const std::shared_ptr<const SqlSchema>& instance();

    std::int64_t version() const override { return kVersion; }
    void create(SqlDriver& driver) const override;
    void migrate(SqlDriver& driver, std::int64_t oldVersion,
                 std::int64_t newVersion) const override;
  };

  explicit ZentavoDatabase(std::shared_ptr<SqlDriver> driver);

  const ZentavoDatabaseQueries& zentavoDatabaseQueries() const { return queries_; }

  // Runs `body` in one transaction: committed when it returns, rolled back when it raises (and
  // the exception raised again).
  void transaction(const std::function<void()>& body) const;

 private:
  std::shared_ptr<SqlDriver> driver_;
  ZentavoDatabaseQueries queries_;
};

}  // namespace zentavo::core::db
