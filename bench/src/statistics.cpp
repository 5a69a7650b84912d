/*
 * Sorts a copy of the samples to find the median and the nearest-rank p99, and reads resident
 * pages from procfs.
 */
#include "statistics.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace zentavo::bench {

Summary summarize(std::vector<double> samples) {
  Summary summary;
  summary.count = samples.size();
  if (samples.empty())
    return summary;
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  summary.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  // For n = 10, ceil(9.9) = 10, so p99 is samples[9], the maximum; for n = 1 the rank is 1 and the
  // index is 0.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
  summary.p99 = samples[std::max<std::size_t>(rank, 1) - 1];
  summary.max = samples.back();
  return summary;
}

std::int64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  if (!(statm >> size >> resident))
    return -1;
  return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace zentavo::bench
