#include <gtest/gtest.h>

#include <set>
#include <string>

#include "zentavo/network-contract/view/common/error_codes.hpp"
#include "zentavo/network-contract/view/quarv/headers.hpp"

namespace zentavo::client {
namespace {

TEST(HeadersTest, NamesInDeclaredOrderWithExactCase) {
  const std::string_view expected[] = {
      "Accept-Language", "User-Agent", "Device-Info", "x-api-key",
      "X-UserId",        "X-DeviceId", "X-TicketId",  "X-DeviceLastLocation",
  };
  const auto entries = headersEntries();
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(entries[i]), i);
    EXPECT_EQ(headerName(entries[i]), expected[i]) << i;
  }
  static_assert(headerName(Headers::API_KEY) == "x-api-key");
  static_assert(headerName(Headers::DEVICE_ID) == "X-DeviceId");
}

TEST(ErrorCodesTest, CodesInDeclaredOrder) {
  const std::string_view expected[] = {
      "invalid-param",
      "not-found",
      "unknown-database-error",
      "db-constraint-violation",
      "db-multiple-entities",
      "missing-required-field",
      "forbidden-user",
      "field-value-mismatch",
      "multiple-recipe-action",
      "duplicate-order-value-in-recipe",
      "ingredient-order-out-of-range",
      "duplicate-ingredient-type-in-recipe-ingredients",
      "invalid-operation-type-in-first-ingredient",
      "invalid-operation-type-in-non-first-ingredient",
      "missing-recipe-list-for-current-application",
      "ticket-generation-failed",
      "ticket-verification-failed",
      "recipe-evaluation-failed",
      "invalid-file",
      "db-migration-failed",
      "db-configuration-missing",
      "db-columns-mismatch",
      "configuration-not-allowed",
      "unknown",
  };
  const auto entries = errorCodesEntries();
  ASSERT_EQ(entries.size(), std::size(expected));
  std::set<std::string_view> distinct;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(entries[i]), i);
    EXPECT_EQ(code(entries[i]), expected[i]) << i;
    distinct.insert(code(entries[i]));
  }
  EXPECT_EQ(distinct.size(), entries.size());
}

// The three codes that do not follow their entry names.
TEST(ErrorCodesTest, IrregularCodes) {
  static_assert(code(ErrorCodes::MISSING_RECIPE_LIST_FOR_APPLICATION) ==
                "missing-recipe-list-for-current-application");
  static_assert(code(ErrorCodes::DB_MISSING_CONFIGURATION) == "db-configuration-missing");
  static_assert(code(ErrorCodes::UNKNOWN_ERROR) == "unknown");
  static_assert(code(ErrorCodes::FORBIDDEN_USER) == "forbidden-user");
}

}  // namespace
}  // namespace zentavo::client
