#pragma once

// Summaries of measured samples and the process's resident memory, for the benchmarks' table.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentavo::bench {

struct Summary {
  std::size_t count = 0;
  double median = 0;
  double p99 = 0;  // nearest rank: the smallest sample that 99 % of the samples do not exceed
  double max = 0;
};

// The summary of `samples` (all zero when there are none).
Summary summarize(std::vector<double> samples);

// The resident memory of this process in bytes, from /proc/self/statm; -1 when unreadable.
std::int64_t residentBytes();

}  // namespace zentavo::bench
