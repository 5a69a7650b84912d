/*
 * Checks summarize on several sample sets for count, median, 99th percentile and maximum. The
 * median is the mean of the two middle values when the count is even. The p99 is nearest-rank:
 * with 100 samples, ceil(0.99 × 100) = 99 picks 99, and with 200 samples the rank is 198. An empty
 * set gives all zeros.
 */
#include <gtest/gtest.h>

#include <vector>

#include "statistics.hpp"

namespace zentavo::bench {
namespace {

struct SummaryCase {
  std::vector<double> samples;
  double median;
  double p99;
  double max;
};

TEST(SummarizeTest, MedianNearestRankP99AndMax) {
  std::vector<double> hundred;
  // The samples are pushed in descending order, so summarize must not rely on sorted input.
  for (int i = 100; i >= 1; --i)
    hundred.push_back(i);
  std::vector<double> twoHundred;
  for (int i = 1; i <= 200; ++i)
    twoHundred.push_back(i);

  const std::vector<SummaryCase> cases = {
      {{}, 0, 0, 0},
      {{7}, 7, 7, 7},
      {{3, 1, 2}, 2, 3, 3},
      {{4, 1, 3, 2}, 2.5, 4, 4},
      {hundred, 50.5, 99, 100},
      {twoHundred, 100.5, 198, 200},
  };
  for (const auto& c : cases) {
    const Summary summary = summarize(c.samples);
    EXPECT_EQ(summary.count, c.samples.size());
    EXPECT_DOUBLE_EQ(summary.median, c.median) << c.samples.size() << " samples";
    EXPECT_DOUBLE_EQ(summary.p99, c.p99) << c.samples.size() << " samples";
    EXPECT_DOUBLE_EQ(summary.max, c.max) << c.samples.size() << " samples";
  }
}

}  // namespace
}  // namespace zentavo::bench
