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

std::string duration(double micros) {
  if (micros >= 1000)
    return fixed(micros / 1000, 2) + " ms";
  return fixed(micros, micros >= 100 ? 0 : 1) + " us";
}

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
  return run->error_occurred ? "error: " + run->error_message : "";
}

}  // namespace

CollectingReporter::CollectingReporter(int progress) : progress_(progress) {}

bool CollectingReporter::ReportContext(const Context&) {
  return true;
}

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration)
      continue;
    // Keyed by the name the benchmark was registered under, without the iteration settings.
    runs_[run.run_name.function_name] = run;
    const std::string state = run.error_occurred ? "error: " + run.error_message : "done";
    dprintf(progress_, "  %s: %s\n", run.run_name.function_name.c_str(), state.c_str());
  }
}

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

  const auto* initialize = find(runs, names::kInitialize);
  if (auto median = counter(initialize, "median_us")) {
    rows.push_back({"initialize, call to return (" + std::to_string(settings.initializeRuns) +
                        " fresh processes and data folders)",
                    duration(*median), duration(*counter(initialize, "p99_us")), "median < 2 ms",
                    verdict(*median < 2000)});
  } else {
    rows.push_back({"initialize", "", "", "median < 2 ms", failure(initialize)});
  }

  if (auto later = counter(initialize, "later_median_us")) {
    rows.push_back({"initialize, later start in the data folder of a first one", duration(*later),
                    duration(*counter(initialize, "later_p99_us")), "", ""});
  }

  const auto* check = find(runs, names::kCheck);
  const auto* bare = find(runs, names::kBarePost);
  const auto checkMedian = counter(check, "median_us");
  const auto bareMedian = counter(bare, "median_us");
  rows.push_back({"check to completion, steady state, 13 detections",
                  checkMedian ? duration(*checkMedian) : "",
                  checkMedian ? duration(*counter(check, "p99_us")) : "", "", failure(check)});
  rows.push_back({"bare libcurl POST of the same body (" +
                      fixed(counter(bare, "body_bytes").value_or(0), 0) + " bytes, keep-alive)",
                  bareMedian ? duration(*bareMedian) : "",
                  bareMedian ? duration(*counter(bare, "p99_us")) : "", "", failure(bare)});

  // The slowest detection that runs in every pass; the others answer from their cache by then.
  std::string slowestName;
  std::optional<double> slowestMedian;
  std::optional<double> slowestP99;
  std::vector<Row> detections;
  for (const auto& [name, run] : runs) {
    if (name.rfind(names::kDetectionPrefix, 0) != 0)
      continue;
    const std::string type = name.substr(std::string(names::kDetectionPrefix).size());
    const auto median = counter(&run, "median_us");
    const bool everyPass = counter(&run, "every_pass").value_or(0) != 0;
    detections.push_back({"  alone: " + type + (everyPass ? "" : " (first pass only)"),
                          median ? duration(*median) : "",
                          median ? duration(*counter(&run, "p99_us")) : "", "", failure(&run)});
    if (median && everyPass && (!slowestMedian || *median > *slowestMedian)) {
      slowestName = type;
      slowestMedian = median;
      slowestP99 = counter(&run, "p99_us");
    }
  }
  if (slowestMedian) {
    rows.push_back({"slowest detection of every pass, alone: " + slowestName,
                    duration(*slowestMedian), duration(*slowestP99), "", ""});
  }
  if (checkMedian && bareMedian && slowestMedian) {
    const double limit = *bareMedian + *slowestMedian;
    const double limitP99 = *counter(bare, "p99_us") + *slowestP99;
    const double checkP99 = *counter(check, "p99_us");
    rows.push_back({"physical limit: bare POST + slowest detection", duration(limit),
                    duration(limitP99), "", ""});
    rows.push_back({"check / physical limit", fixed(*checkMedian / limit, 2) + "x",
                    fixed(checkP99 / limitP99, 2) + "x", "median <= 1.5x",
                    verdict(*checkMedian / limit <= 1.5)});
    rows.push_back({"check / bare POST", fixed(*checkMedian / *bareMedian, 2) + "x",
                    fixed(checkP99 / *counter(bare, "p99_us"), 2) + "x", "", ""});
  }

  const auto* hold = find(runs, names::kMainQueue);
  if (auto longest = counter(hold, "hold_max_us")) {
    rows.push_back(
        {"main-queue hold per task over " + std::to_string(settings.stallPasses) + " passes (" +
             fixed(*counter(hold, "handlers"), 0) + " tasks), longest " + duration(*longest),
         duration(*counter(hold, "hold_median_us")), duration(*counter(hold, "hold_p99_us")),
         "longest < 1 ms", verdict(*longest < 1000)});
    rows.push_back(
        {"  " + fixed(*counter(hold, "waited"), 0) + " tasks waited for something (longest " +
             duration(*counter(hold, "hold_max_waited_us")) + "), " +
             fixed(*counter(hold, "preempted"), 0) + " lost the processor (longest " +
             duration(*counter(hold, "hold_max_preempted_us")) + "), longest of the others " +
             duration(*counter(hold, "hold_max_undisturbed_us")),
         "", "", "", ""});
  } else {
    rows.push_back({"main-queue hold per task", "", "", "longest < 1 ms", failure(hold)});
  }

  const auto* instructions = find(runs, names::kInstructions);
  const auto passInstructions = counter(instructions, "pass_instructions");
  const auto bareInstructions = counter(instructions, "bare_post_instructions");
  if (passInstructions && bareInstructions) {
    const std::string each = " (callgrind, mean of " + std::to_string(settings.countedPasses) + ")";
    rows.push_back({"instructions per pass" + each, count(*passInstructions), "", "", ""});
    rows.push_back({"instructions per bare POST" + each, count(*bareInstructions), "", "", ""});
    const double ratio = *passInstructions / *bareInstructions;
    rows.push_back({"instructions, pass / bare POST", fixed(ratio, 2) + "x", "", "<= 2x",
                    verdict(ratio <= 2)});
  } else {
    rows.push_back({"instructions per pass / bare POST", "", "", "<= 2x", failure(instructions)});
  }

  if (auto added = counter(initialize, "rss_added_median_mib")) {
    rows.push_back({"resident memory added by initialize (through the first verdict)",
                    fixed(*added, 2) + " MiB",
                    fixed(*counter(initialize, "rss_added_p99_mib"), 2) + " MiB", "< 10 MiB",
                    verdict(*added < 10)});
  }
  const auto* memory = find(runs, names::kMemory);
  if (auto growth = counter(memory, "rss_growth_mib")) {
    rows.push_back({"resident memory growth over " + std::to_string(settings.memoryPasses) +
                        " passes (after " + fixed(*counter(memory, "rss_added_mib"), 2) +
                        " MiB added by the start)",
                    fixed(*growth, 2) + " MiB", "", "< 1 MiB", verdict(*growth < 1)});
  } else {
    rows.push_back({"resident memory growth", "", "", "< 1 MiB", failure(memory)});
  }

  if (library.mib) {
    rows.push_back({"stripped libZentavoSDK.so", fixed(*library.mib, 2) + " MiB", "", "< 2 MiB",
                    verdict(*library.mib < 2)});
  } else {
    rows.push_back({"stripped libZentavoSDK.so", "", "", "< 2 MiB", library.note});
  }
  rows.insert(rows.end(), detections.begin(), detections.end());

  std::size_t widths[5] = {7, 6, 3, 6, 6};
  const Row header{"Measure", "median", "p99", "target", "result"};
  for (const Row& row : rows) {
    widths[0] = std::max(widths[0], row.measure.size());
    widths[1] = std::max(widths[1], row.median.size());
    widths[2] = std::max(widths[2], row.p99.size());
    widths[3] = std::max(widths[3], row.target.size());
  }
  auto line = [&](const Row& row) {
    out << std::left << std::setw(static_cast<int>(widths[0])) << row.measure << " | " << std::right
        << std::setw(static_cast<int>(widths[1])) << row.median << " | "
        << std::setw(static_cast<int>(widths[2])) << row.p99 << " | " << std::left
        << std::setw(static_cast<int>(widths[3])) << row.target << " | " << row.result << "\n";
  };
  line(header);
  out << std::string(widths[0] + widths[1] + widths[2] + widths[3] + 20, '-') << "\n";
  for (const Row& row : rows)
    line(row);
}

}  // namespace zentavo::bench
