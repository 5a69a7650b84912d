#pragma once
// SqlPreparedStatement and SqlCursor: the views of one prepared SQLite statement that the access
// layer lends to a binder (to bind the parameters) and to a reader (to walk the rows). Both are
// valid only during the call that received them, on that call's thread; the connection they
// belong to is held for that long. Parameter and column indexes start at 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace zentavo::core::db {

class SqlPreparedStatement {
 public:
  SqlPreparedStatement(const SqlPreparedStatement&) = delete;
  SqlPreparedStatement& operator=(const SqlPreparedStatement&) = delete;

  // Bind the text (copied) or NULL to the parameter at `index`; raise SqlException when the
  // index is out of range.
  void bindString(int index, std::optional<std::string_view> value);
  void bindLong(int index, std::optional<std::int64_t> value);

 private:
  friend class SqlDriver;
  explicit SqlPreparedStatement(sqlite3_stmt* statement) : statement_(statement) {}

  sqlite3_stmt* statement_;
};

class SqlCursor {
 public:
  SqlCursor(const SqlCursor&) = delete;
  SqlCursor& operator=(const SqlCursor&) = delete;

  // Moves to the next row; false when there is none. Raises SqlException when the step fails.
  bool next();
  // The column of the current row, absent when it holds NULL.
  std::optional<std::string> getString(int index) const;
  std::optional<std::int64_t> getLong(int index) const;

 private:
  friend class SqlDriver;
  explicit SqlCursor(sqlite3_stmt* statement) : statement_(statement) {}

  sqlite3_stmt* statement_;
};

}  // namespace zentavo::core::db
