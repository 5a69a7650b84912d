#pragma once
// Query<T>: one prepared query of the access layer and the mapper that turns each of its rows
// into a T. Running it reads through the driver's read connection (or the transaction's); a
// query is immutable and may be run from any thread, as often as wanted.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sql_driver.hpp"

namespace zentavo::core::db {

// What names and runs one query: the key under which its statement is cached, its text, and the
// source file and label that the access layer's messages name it by.
struct QueryInfo {
  int identifier;
  std::string_view sql;
  std::string_view fileName;
  std::string_view label;
};

namespace detail {
[[noreturn]] void throwNoRow(const QueryInfo& info);
[[noreturn]] void throwMoreThanOneRow(const QueryInfo& info);
}  // namespace detail

template <class T>
class Query {
 public:
  using Mapper = std::function<T(SqlCursor&)>;

  Query(std::shared_ptr<SqlDriver> driver, QueryInfo info, Mapper mapper)
      : driver_(std::move(driver)), info_(info), mapper_(std::move(mapper)) {}

  const QueryInfo& info() const { return info_; }

  std::vector<T> executeAsList() const {
    std::vector<T> rows;
    driver_->executeQuery(
        info_.identifier, info_.sql,
        [&](SqlCursor& cursor) {
          while (cursor.next())
            rows.push_back(mapper_(cursor));
        },
        0);
    return rows;
  }

  // The only row, or nothing when there is none; raises SqlException when there are more.
  std::optional<T> executeAsOneOrNull() const {
    std::optional<T> row;
    driver_->executeQuery(
        info_.identifier, info_.sql,
        [&](SqlCursor& cursor) {
          if (!cursor.next())
            return;
          row.emplace(mapper_(cursor));
          if (cursor.next())
            detail::throwMoreThanOneRow(info_);
        },
        0);
    return row;
  }

  // Exactly one row: raises SqlException when there is none or more than one.
  T executeAsOne() const {
    std::optional<T> row = executeAsOneOrNull();
    if (!row)
      detail::throwNoRow(info_);
    return std::move(*row);
  }

 private:
  std::shared_ptr<SqlDriver> driver_;
  QueryInfo info_;
  Mapper mapper_;
};

}  // namespace zentavo::core::db
