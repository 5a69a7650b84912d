/*
 * Turns the Google Benchmark runs gathered by CollectingReporter into one text table with the
 * columns measure, median, p99, target and result. Each add*Rows helper looks up a run by its
 * registered name, reads named counters from it, and appends rows, comparing them against a fixed
 * target to print met or MISSED. A missing run, or one that errored, gives a row with empty values
 * and the reason in the result column. writeRows sizes each column to its widest cell.
 */
#include "report.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "child_process.hpp"

namespace zentavo::bench {
namespace {

// One table line, with every cell preformatted as text. result holds met, MISSED, a failure note,
// or nothing.
struct Row {
  std::string measure;
  std::string median;
  std::string p99;
  std::string target;
  std::string result;
};

std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

// Picks the unit by size: 1500 gives "1.50 ms", 250 gives "250 us", and 42.37 gives "42.4 us".
std::string duration(double micros) {
  if (micros >= 1000)
    return fixed(micros / 1000, 2) + " ms";
  return fixed(micros, micros >= 100 ? 0 : 1) + " us";
}

// 1234567 gives "1.23 M", 4560 gives "4.6 k", and 999 gives "999".
std::string count(double value) {
  if (value >= 1e6)
    return fixed(value / 1e6, 2) + " M";
  if (value >= 1e3)
    return fixed(value / 1e3, 1) + " k";
  return fixed(value, 0);
}

std::string verdict(bool met) {
  return met ? "met" : "MISSED";
}

const benchmark::BenchmarkReporter::Run* find(const Runs& runs, const std::string& name) {
  const auto found = runs.find(name);
  return found == runs.end() ? nullptr : &found->second;
}

std::optional<double> counter(const benchmark::BenchmarkReporter::Run* run,
                              const std::string& name) {
  // An errored run yields no counters, so its rows show the failure text instead of numbers.
  if (run == nullptr || run->error_occurred)
    return std::nullopt;
  const auto found = run->counters.find(name);
  if (found == run->counters.end())
    return std::nullopt;
  return found->second.value;
}

std::string failure(const benchmark::BenchmarkReporter::Run* run) {
  if (run == nullptr)
    return "not run";
  // Empty for a run that succeeded, so the result cell stays blank.
  return run->error_occurred ? "error: " + run->error_message : "";
}

// A counter's median and p99 as durations; an absent counter reads as an empty cell.
struct Spread {
  std::optional<double> median;
  std::optional<double> p99;
};

Spread spread(const benchmark::BenchmarkReporter::Run* run, const std::string& median,
              const std::string& p99) {
  return {counter(run, median), counter(run, p99)};
}

std::string durationOr(const std::optional<double>& micros) {
  return micros ? duration(*micros) : "";
}

std::string fixedOr(const std::optional<double>& value, int decimals, const std::string& unit) {
  // Unlike durationOr, a missing value prints "?" here rather than an empty cell.
  return value ? fixed(*value, decimals) + unit : "?";
}

// value / of, when both are known.
std::optional<double> ratio(const std::optional<double>& value, const std::optional<double>& of) {
  // A zero divisor also gives nothing, so no caller divides by zero through this helper.
  if (!value || !of || *of == 0)
    return std::nullopt;
  return *value / *of;
}

std::string ratioText(const std::optional<double>& value) {
  return value ? fixed(*value, 2) + "x" : "";
}

void addInitializeRows(std::vector<Row>& rows, const benchmark::BenchmarkReporter::Run* initialize,
                       const Settings& settings) {
  const Spread first = spread(initialize, "median_us", "p99_us");
  // The target is judged on the median only: 1800 us meets "< 2 ms", while 2000 us misses it.
  if (first.median) {
    rows.push_back({"initialize, call to return (" + std::to_string(settings.initializeRuns) +
                        " fresh processes and data folders)",
                    duration(*first.median), durationOr(first.p99), "median < 2 ms",
                    verdict(*first.median < 2000)});
  } else {
    rows.push_back({"initialize", "", "", "median < 2 ms", failure(initialize)});
  }
  const Spread later = spread(initialize, "later_median_us", "later_p99_us");
  // The later-start row has no target and appears only when the benchmark reported that counter.
  if (later.median) {
    rows.push_back({"initialize, later start in the data folder of a first one",
                    duration(*later.median), durationOr(later.p99), "", ""});
  }
}

// The detections alone, and the slowest of those that run in every pass (the others answer from
// their cache by then).
struct DetectionRows {
  std::vector<Row> rows;
  std::string slowestName;
  Spread slowest;
};

DetectionRows detectionRows(const Runs& runs) {
  DetectionRows detections;
  for (const auto& [name, run] : runs) {
    // Only runs whose names start with the detection prefix are detections; the rest of the name
    // is the detection type.
    if (name.rfind(names::kDetectionPrefix, 0) != 0)
      continue;
    const std::string type = name.substr(std::string(names::kDetectionPrefix).size());
    const Spread alone = spread(&run, "median_us", "p99_us");
    // A missing every_pass counter reads as first pass only, which keeps that detection out of the
    // choice of the slowest.
    const bool everyPass = counter(&run, "every_pass").value_or(0) != 0;
    detections.rows.push_back({"  alone: " + type + (everyPass ? "" : " (first pass only)"),
                               durationOr(alone.median), durationOr(alone.p99), "", failure(&run)});
    // The strict > keeps the first of equal medians, in iteration order.
    if (alone.median && everyPass &&
        (!detections.slowest.median || *alone.median > *detections.slowest.median)) {
      detections.slowestName = type;
      detections.slowest = alone;
    }
  }
  return detections;
}

void addCheckRows(std::vector<Row>& rows, const benchmark::BenchmarkReporter::Run* check,
                  const benchmark::BenchmarkReporter::Run* bare, const DetectionRows& detections) {
  const Spread checked = spread(check, "median_us", "p99_us");
  const Spread posted = spread(bare, "median_us", "p99_us");
  // These two rows are added in every case, with blank cells when their runs are missing.
  rows.push_back({"check to completion, steady state, 13 detections", durationOr(checked.median),
                  durationOr(checked.p99), "", failure(check)});
  rows.push_back({"bare libcurl POST of the same body (" +
                      fixed(counter(bare, "body_bytes").value_or(0), 0) + " bytes, keep-alive)",
                  durationOr(posted.median), durationOr(posted.p99), "", failure(bare)});

  const Spread& slowest = detections.slowest;
  // Without a slowest detection the limit cannot be formed, so the remaining rows are skipped.
  if (!slowest.median)
    return;
  rows.push_back({"slowest detection of every pass, alone: " + detections.slowestName,
                  duration(*slowest.median), durationOr(slowest.p99), "", ""});
  if (!checked.median || !posted.median)
    return;
  // The limit adds the two medians. For example, a 400 us bare POST and a 150 us slowest detection
  // give 550 us, and a check median of 800 us is then 1.45x, which meets the 1.5x target. Its p99
  // is the sum of the two p99s, only when both exist.
  const double limit = *posted.median + *slowest.median;
  std::optional<double> limitP99;
  if (posted.p99 && slowest.p99)
    limitP99 = *posted.p99 + *slowest.p99;
  const double checkToLimit = *checked.median / limit;
  rows.push_back({"physical limit: bare POST + slowest detection", duration(limit),
                  durationOr(limitP99), "", ""});
  rows.push_back({"check / physical limit", ratioText(checkToLimit),
                  ratioText(ratio(checked.p99, limitP99)), "median <= 1.5x",
                  verdict(checkToLimit <= 1.5)});
  rows.push_back({"check / bare POST", ratioText(ratio(checked.median, posted.median)),
                  ratioText(ratio(checked.p99, posted.p99)), "", ""});
}

void addMainQueueRows(std::vector<Row>& rows, const benchmark::BenchmarkReporter::Run* hold,
                      const Settings& settings) {
  const auto longest = counter(hold, "hold_max_us");
  // Without the longest hold there is nothing to judge, so this gives a single row with the
  // failure and no detail row.
  if (!longest) {
    rows.push_back({"main-queue hold per task", "", "", "longest < 1 ms", failure(hold)});
    return;
  }
  const Spread each = spread(hold, "hold_median_us", "hold_p99_us");
  rows.push_back(
      {"main-queue hold per task over " + std::to_string(settings.stallPasses) + " passes (" +
           fixedOr(counter(hold, "handlers"), 0, "") + " tasks), longest " + duration(*longest),
       durationOr(each.median), durationOr(each.p99), "longest < 1 ms", verdict(*longest < 1000)});
  // A missing counter in the detail line prints "?", so the sentence stays readable.
  auto longestOf = [&](const char* name) {
    const auto micros = counter(hold, name);
    return micros ? duration(*micros) : "?";
  };
  rows.push_back({"  " + fixedOr(counter(hold, "waited"), 0, "") +
                      " tasks waited for something (longest " + longestOf("hold_max_waited_us") +
                      "), " + fixedOr(counter(hold, "preempted"), 0, "") +
                      " lost the processor (longest " + longestOf("hold_max_preempted_us") +
                      "), longest of the others " + longestOf("hold_max_undisturbed_us"),
                  "", "", "", ""});
}

void addInstructionRows(std::vector<Row>& rows,
                        const benchmark::BenchmarkReporter::Run* instructions,
                        const Settings& settings) {
  const auto pass = counter(instructions, "pass_instructions");
  const auto bare = counter(instructions, "bare_post_instructions");
  const auto passToBare = ratio(pass, bare);
  // The ratio is also empty for a zero bare count, which turns the whole block into a single
  // failure row.
  if (!pass || !bare || !passToBare) {
    rows.push_back({"instructions per pass / bare POST", "", "", "<= 2x", failure(instructions)});
    return;
  }
  const std::string each = " (callgrind, mean of " + std::to_string(settings.countedPasses) + ")";
  rows.push_back({"instructions per pass" + each, count(*pass), "", "", ""});
  rows.push_back({"instructions per bare POST" + each, count(*bare), "", "", ""});
  // For example, 3.0 M instructions per pass against 1.8 M per bare POST is 1.67x, which meets "<=
  // 2x".
  rows.push_back({"instructions, pass / bare POST", ratioText(passToBare), "", "<= 2x",
                  verdict(*passToBare <= 2)});
}

void addMemoryRows(std::vector<Row>& rows, const benchmark::BenchmarkReporter::Run* initialize,
                   const benchmark::BenchmarkReporter::Run* memory, const Settings& settings) {
  // The added-memory row is left out entirely when the initialize run lacks its counter. The
  // growth row below shows the failure instead.
  if (auto added = counter(initialize, "rss_added_median_mib")) {
    rows.push_back({"resident memory added by initialize (through the first verdict)",
                    fixed(*added, 2) + " MiB",
                    fixedOr(counter(initialize, "rss_added_p99_mib"), 2, " MiB"), "< 10 MiB",
                    verdict(*added < 10)});
  }
  if (auto growth = counter(memory, "rss_growth_mib")) {
    rows.push_back({"resident memory growth over " + std::to_string(settings.memoryPasses) +
                        " passes (after " + fixedOr(counter(memory, "rss_added_mib"), 2, " MiB") +
                        " added by the start)",
                    fixed(*growth, 2) + " MiB", "", "< 1 MiB", verdict(*growth < 1)});
  } else {
    rows.push_back({"resident memory growth", "", "", "< 1 MiB", failure(memory)});
  }
}

void addLibraryRow(std::vector<Row>& rows, const LibrarySize& library) {
  if (library.mib) {
    rows.push_back({"stripped libZentavoSDK.so", fixed(*library.mib, 2) + " MiB", "", "< 2 MiB",
                    verdict(*library.mib < 2)});
  } else {
    // When the size is unknown, library.note fills the result cell.
    rows.push_back({"stripped libZentavoSDK.so", "", "", "< 2 MiB", library.note});
  }
}

void writeRows(std::ostream& out, const std::vector<Row>& rows) {
  const Row header{"Measure", "median", "p99", "target", "result"};
  // Only the first four columns are padded; result comes last and is written as it is.
  std::size_t widths[4] = {header.measure.size(), header.median.size(), header.p99.size(),
                           header.target.size()};
  for (const Row& row : rows) {
    widths[0] = std::max(widths[0], row.measure.size());
    widths[1] = std::max(widths[1], row.median.size());
    widths[2] = std::max(widths[2], row.p99.size());
    widths[3] = std::max(widths[3], row.target.size());
  }
  auto line = [&](const Row& row) {
    // Measure and target are left-aligned, and the two number columns right-aligned.
    out << std::left << std::setw(static_cast<int>(widths[0])) << row.measure << " | " << std::right
        << std::setw(static_cast<int>(widths[1])) << row.median << " | "
        << std::setw(static_cast<int>(widths[2])) << row.p99 << " | " << std::left
        << std::setw(static_cast<int>(widths[3])) << row.target << " | " << row.result << "\n";
  };
  line(header);
  // The dashes cover the four padded widths plus a fixed allowance for the separators.
  out << std::string(widths[0] + widths[1] + widths[2] + widths[3] + 20, '-') << "\n";
  for (const Row& row : rows)
    line(row);
}

}  // namespace

CollectingReporter::CollectingReporter(int progress) : progress_(progress) {}

// Returning true lets the benchmark run go on; the context itself is not printed.
bool CollectingReporter::ReportContext(const Context&) {
  return true;
}

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Only plain iteration runs are kept, not aggregates such as the mean or median of
    // repetitions. A later run of the same name replaces an earlier one.
    if (run.run_type != Run::RT_Iteration)
      continue;
    // Keyed by the name the benchmark was registered under, without the iteration settings.
    runs_[run.run_name.function_name] = run;
    const std::string state = run.error_occurred ? "error: " + run.error_message : "done";
    // Progress is written to the descriptor given at construction, so it still reaches the former
    // standard error after main has diverted it.
    dprintf(progress_, "  %s: %s\n", run.run_name.function_name.c_str(), state.c_str());
  }
}

// Strips a copy of the built shared library into the scratch folder and reports its size in MiB
// (bytes / 1048576). If strip cannot run or exits non-zero, or no library path was built in, mib
// stays empty and a note explains why.
LibrarySize measureLibrary(const std::string& scratch) {
  LibrarySize size;
#ifdef ZENTAVO_SDK_LIBRARY_PATH
  size.path = ZENTAVO_SDK_LIBRARY_PATH;
  const std::string stripped = scratch + "/libZentavoSDK.stripped.so";
  try {
    const auto [status, output] = runToEnd({"strip", "--strip-all", "-o", stripped, size.path});
    if (status == 0)
      size.mib = static_cast<double>(std::filesystem::file_size(stripped)) / (1024.0 * 1024.0);
    else
      size.note = "strip failed: " + output;
  } catch (const std::exception& e) {
    size.note = e.what();
  }
#else
  (void)scratch;
  size.note = "not built (no shared library target in this tree)";
#endif
  return size;
}

void printTable(std::ostream& out, const Runs& runs, const Settings& settings,
                const LibrarySize& library) {
  std::vector<Row> rows;
  // Looked up once because both the initialize rows and the memory rows read its counters.
  const auto* initialize = find(runs, names::kInitialize);
  addInitializeRows(rows, initialize, settings);
  const DetectionRows detections = detectionRows(runs);
  addCheckRows(rows, find(runs, names::kCheck), find(runs, names::kBarePost), detections);
  addMainQueueRows(rows, find(runs, names::kMainQueue), settings);
  addInstructionRows(rows, find(runs, names::kInstructions), settings);
  addMemoryRows(rows, initialize, find(runs, names::kMemory), settings);
  addLibraryRow(rows, library);
  // The per-detection rows come after all the others, even though detectionRows ran before
  // addCheckRows to supply the slowest detection.
  rows.insert(rows.end(), detections.rows.begin(), detections.rows.end());
  writeRows(out, rows);
}

}  // namespace zentavo::bench
