#pragma once

// The run's one table: every measurement with its median and p99, the ratios, and each target
// beside its result.

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "suite.hpp"

namespace zentavo::bench {

using Runs = std::map<std::string, benchmark::BenchmarkReporter::Run>;

// Keeps every finished benchmark for the table and tells the file descriptor `progress` when each
// one ends.
class CollectingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit CollectingReporter(int progress);

  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;

  const Runs& runs() const { return runs_; }

 private:
  int progress_;
  Runs runs_;
};

// The size of the shipped library once stripped of everything but what loading it needs.
struct LibrarySize {
  std::string path;
  std::optional<double> mib;
  std::string note;  // why there is no size
};
LibrarySize measureLibrary(const std::string& scratch);

void printTable(std::ostream& out, const Runs& runs, const Settings& settings,
                const LibrarySize& library);

}  // namespace zentavo::bench
