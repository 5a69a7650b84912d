// zentavo-bench: runs every benchmark of the SDK in one run and prints one table.
//
//   zentavo-bench [--quick] [--sdk-log=FILE] [Google Benchmark flags, e.g. --benchmark_out=x.json]
//
// --quick runs far fewer iterations, to try the benchmarks out; its numbers are rough. The SDK's
// own console output (and that of the probe runs, the back end and valgrind) goes to --sdk-log,
// by default nowhere; the progress goes to standard error and the table to standard output.
// Started with --probe, the program is one of its own probe runs (see probe.hpp).

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "probe.hpp"
#include "report.hpp"
#include "sdk_under_test.hpp"
#include "suite.hpp"

namespace {

using namespace zentavo::bench;

Settings settingsFrom(int& argc, char** argv, std::string& sdkLog) {
  Settings settings;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sdk-log=", 10) == 0) {
      sdkLog = argv[i] + 10;
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      settings.initializeRuns = 5;
      settings.detectionRuns = 20;
      settings.checkPasses = 100;
      settings.stallPasses = 200;
      settings.countedPasses = 10;
      settings.memoryPasses = 1000;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return settings;
}

// Sends this process's standard error to `path`; the returned descriptor still reaches the former
// standard error.
int divertStandardError(const std::string& path) {
  const int progress = dup(STDERR_FILENO);
  const int log = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (progress < 0 || log < 0) {
    std::perror(path.c_str());
    return STDERR_FILENO;
  }
  dup2(log, STDERR_FILENO);
  close(log);
  return progress;
}

// The one-minute load average of the machine.
std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string first;
  file >> first;
  return first.empty() ? "unknown" : first;
}

int runBenchmarks(int argc, char** argv) {
  std::string sdkLog = "/dev/null";
  Settings settings = settingsFrom(argc, argv, sdkLog);
  benchmark::Initialize(&argc, argv);

  char pattern[] = "/tmp/zentavo-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path scratch(pattern);
  std::filesystem::create_directories(scratch / "host");
  setenv("ZENTAVO_DATA_DIR", (scratch / "host").c_str(), 1);
  prepareHost();

  const int progress = divertStandardError(sdkLog);
  const std::string loadBefore = loadAverage();
  int status = 0;
  try {
    dprintf(progress, "Starting the back end and running each detection once\n");
    Suite suite(settings, std::filesystem::read_symlink("/proc/self/exe").string(), scratch);
    suite.registerAll();
    dprintf(progress, "Running the benchmarks (the SDK's console output goes to %s):\n",
            sdkLog.c_str());
    CollectingReporter reporter(progress);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const LibrarySize library = measureLibrary(scratch.string());
    std::cout << "\n"
              << std::thread::hardware_concurrency() << " processors; load average " << loadBefore
              << " when the run began, " << loadAverage()
              << " when it ended (other work on the machine slows the timings, not the "
                 "instruction counts).\n\n";
    printTable(std::cout, reporter.runs(), settings, library);
  } catch (const std::exception& e) {
    dprintf(progress, "zentavo-bench: %s\n", e.what());
    status = 1;
  }
  std::cout.flush();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  ProbeOptions probe;
  int status = 0;
  if (parseProbeArguments(argc, argv, probe)) {
    try {
      status = runProbe(probe);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zentavo-bench probe: %s\n", e.what());
      status = 1;
    }
  } else {
    status = runBenchmarks(argc, argv);
  }
  // The SDK's threads live for the process: end it without running static destructors under them.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
