/*
 * Checks the number text that records print: plain decimals for magnitudes from 0.001 up to below
 * ten million, E notation outside that range, a trailing ".0" on whole numbers, a kept sign on
 * negative zero, and NaN and the infinities spelled out.
 */
#include "common/util/number_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zentavo::core {
namespace {

TEST(NumberTextTest, DoublesUsePlainNotationBetweenAThousandthAndTenMillion) {
  struct Case {
    double value;
    const char* text;
  };
  // Boundaries: 0.001 stays plain while 0.0001 becomes 1.0E-4, and 9999999.0 stays plain while
  // 10000000.0 becomes 1.0E7.
  const Case cases[] = {
      {-1.0, "-1.0"},
      {35.0, "35.0"},
      {48.85837, "48.85837"},
      {0.001, "0.001"},
      {100.0, "100.0"},
      {9999999.0, "9999999.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.0001, "1.0E-4"},
      {0.000002, "2.0E-6"},
      {0.000123, "1.23E-4"},
      {12345678.0, "1.2345678E7"},
      {12345678.9, "1.23456789E7"},
      {10000000.0, "1.0E7"},
      {-1.5e300, "-1.5E300"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text);
  }
}

TEST(NumberTextTest, FloatsUseTheirOwnShortestDigits) {
  // Floats use float's shortest digits, so 0.1F prints as "0.1" even though its value widened to
  // double is not 0.1.
  EXPECT_EQ(numberText(0.1F), "0.1");
  EXPECT_EQ(numberText(-1.0F), "-1.0");
  EXPECT_EQ(numberText(35.5F), "35.5");
  EXPECT_EQ(numberText(1.0e-5F), "1.0E-5");
  EXPECT_EQ(numberText(-0.0F), "-0.0");
  EXPECT_EQ(numberText(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

}  // namespace
}  // namespace zentavo::core
