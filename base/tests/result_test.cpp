#include "zentavo/base/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace zentavo {
namespace {

TEST(ResultTest, HoldsValueOrFailure) {
  Result<int, std::string> ok = 7;
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, 7);
  EXPECT_EQ(ok.value(), 7);

  Result<int, std::string> failed = Unexpected(std::string("boom"));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "boom");
  EXPECT_THROW((void)failed.value(), BadResultAccess);
  EXPECT_EQ(failed.value_or(3), 3);
  EXPECT_FALSE(ok == failed);
}

TEST(ResultTest, MoveOnlyValuesAndVoid) {
  Result<std::unique_ptr<int>, std::string> owned = std::make_unique<int>(4);
  std::unique_ptr<int> taken = std::move(owned).value();
  EXPECT_EQ(*taken, 4);

  Result<void, std::string> done;
  EXPECT_TRUE(done.has_value());
  Result<void, std::string> refused = Unexpected(std::string("no"));
  EXPECT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "no");
  EXPECT_THROW(refused.value(), BadResultAccess);
}

// Asking a success for its failure is a caller's fault: it raises, with or without a value type,
// instead of reading a failure that is not there.
TEST(ResultTest, FailureOfASuccessRaises) {
  Result<int, std::string> value = 1;
  EXPECT_THROW((void)value.error(), std::bad_variant_access);
  Result<void, std::string> done;
  EXPECT_THROW((void)done.error(), std::bad_variant_access);
  EXPECT_THROW((void)std::move(done).error(), std::bad_variant_access);
}

}  // namespace
}  // namespace zentavo
