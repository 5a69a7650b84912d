/*
 * Tests the benchmark report table. Each test builds runs that carry only chosen counters and
 * prints them with printTable into a string. It then finds each row by the start of its measure
 * text and compares that row's trimmed cells. It checks two things: counters that are absent leave
 * their cells empty or "?", and benchmarks that never ran say "not run".
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "report.hpp"

namespace zentavo::bench {
namespace {

// Every other field of the Run keeps its default. If a name is given twice, the later value
// replaces the earlier one in the counters map.
benchmark::BenchmarkReporter::Run run(std::vector<std::pair<std::string, double>> counters) {
  benchmark::BenchmarkReporter::Run result;
  for (const auto& [name, value] : counters)
    result.counters[name] = benchmark::Counter(value);
  return result;
}

// The cells (measure, median, p99, target, result) of the table line whose measure starts with
// `measure`, trimmed; none when there is no such line.
std::vector<std::string> cellsOf(const std::string& table, const std::string& measure) {
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    // rfind at position 0 is a prefix test, and the first matching line wins. A measure like
    // "check" would match whichever "check ..." row comes first, so callers pass enough text to
    // pick one row.
    if (line.rfind(measure, 0) != 0)
      continue;
    std::vector<std::string> cells;
    // Cells are split on the three-character " | " separator, hence begin = end + 3. For example,
    // "a | b" gives "a" and "b".
    for (std::size_t begin = 0;;) {
      const std::size_t end = line.find(" | ", begin);
      // When no separator follows, substr with npos takes the rest of the line as the last cell.
      std::string cell = line.substr(begin, end == std::string::npos ? end : end - begin);
      // An all-space cell becomes empty. find_first_not_of returns npos, which erases everything,
      // and then find_last_not_of gives npos + 1 == 0.
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
      if (end == std::string::npos)
        return cells;
      begin = end + 3;
    }
  }
  return {};
}

std::string table(const Runs& runs) {
  std::ostringstream out;
  // Default settings and a library with no size. The third LibrarySize value is what the
  // "stripped" row's result cell shows in BenchmarksThatDidNotRunAreSaidSo.
  printTable(out, runs, Settings{}, LibrarySize{"", std::nullopt, "not built"});
  return out.str();
}

// A benchmark that reported a median but not the rest leaves those cells empty (or "?") instead of
// printing whatever an unset counter would hold.
TEST(ReportTest, CountersThatAreMissingLeaveTheirCellsEmpty) {
  const Runs runs = {
      {names::kCheck, run({{"median_us", 3000}})},
      {names::kBarePost, run({{"median_us", 1000}, {"p99_us", 2000}})},
      {std::string(names::kDetectionPrefix) + "VPN", run({{"median_us", 500}, {"every_pass", 1}})},
      {names::kMainQueue, run({{"hold_max_us", 200}})},
      {names::kInstructions, run({{"pass_instructions", 3000}})},
      {names::kMemory, run({{"rss_growth_mib", 0.5}})},
  };
  const std::string text = table(runs);
  struct Expected {
    std::string measure;
    std::string median;
    std::string p99;
  };
  // The ratio rows follow from the medians: 3.00 ms / 1.50 ms gives 2.00x, and 3.00 ms over the
  // 1.00 ms bare POST median gives 3.00x.
  const Expected expected[] = {
      {"check to completion", "3.00 ms", ""},
      {"physical limit", "1.50 ms", ""},
      {"check / physical limit", "2.00x", ""},
      {"check / bare POST", "3.00x", ""},
      {"main-queue hold per task over 200 passes (? tasks), longest 200 us", "", ""},
      {"  ? tasks waited for something (longest ?), ? lost the processor (longest ?)", "", ""},
      {"instructions per pass / bare POST", "", ""},
      {"resident memory growth over 10000 passes (after ? added by the start)", "0.50 MiB", ""},
  };
  for (const auto& row : expected) {
    const auto cells = cellsOf(text, row.measure);
    // ASSERT ends the test on a wrong cell count, so cells[1] and cells[2] below are never read
    // out of range.
    ASSERT_EQ(cells.size(), 5u) << row.measure << "\n" << text;
    EXPECT_EQ(cells[1], row.median) << row.measure;
    EXPECT_EQ(cells[2], row.p99) << row.measure;
  }
}

TEST(ReportTest, BenchmarksThatDidNotRunAreSaidSo) {
  // No runs at all, so every benchmark row should report that it did not run.
  const std::string text = table({});
  for (const std::string measure : {"initialize", "check to completion", "main-queue hold",
                                    "instructions per pass", "resident memory growth"})
    EXPECT_EQ(cellsOf(text, measure).at(4), "not run") << measure << "\n" << text;
  // .at(4) throws when the row is missing or short, and gtest reports the throw as a failure.
  EXPECT_EQ(cellsOf(text, "stripped").at(4), "not built") << text;
}

}  // namespace
}  // namespace zentavo::bench
