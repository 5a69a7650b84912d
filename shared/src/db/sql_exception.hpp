#pragma once
// SqlException: raised by the SQL access layer when the database file cannot be opened, created
// or read, or when a statement fails. An ordinary exception (a std::runtime_error): the message
// names the file or the statement and SQLite's reason, never the values of a row.

#include <stdexcept>
#include <string>

namespace zentavo::core::db {

class SqlException : public std::runtime_error {
 public:
  // `code` is SQLite's result code, or 0 when the failure is not SQLite's own.
  SqlException(const std::string& message, int code) : std::runtime_error(message), code_(code) {}

  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace zentavo::core::db
