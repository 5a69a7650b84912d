/*
 * Raises the query layer's row-count errors as SqlException with code 0, naming the query as
 * "Query <label> of <fileName>" so the message points at its source.
 */
#include "db/query.hpp"

#include <string>

#include "db/sql_exception.hpp"

namespace zentavo::core::db::detail {
namespace {

std::string nameOf(const QueryInfo& info) {
  return "Query " + std::string(info.label) + " of " + std::string(info.fileName);
}

}  // namespace

void throwNoRow(const QueryInfo& info) {
  throw SqlException(nameOf(info) + " returned no row", 0);
}

void throwMoreThanOneRow(const QueryInfo& info) {
  throw SqlException(nameOf(info) + " returned more than one row", 0);
}

}  // namespace zentavo::core::db::detail
