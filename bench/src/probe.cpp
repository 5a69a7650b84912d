/*
 * Runs inside a fresh process. It parses its --name=value options, starts the SDK against the
 * given back end, and prints timings, resident memory and error counts as name=value lines, which
 * parseProbeOutput turns back into a map. With counted passes, callgrind zero and dump requests
 * bracket the warmed-up SDK checks, and then as many bare posts, each under its own dump name.
 * With passes, memory is read after a warm-up and again after the passes.
 */
#include "probe.hpp"

#include <valgrind/callgrind.h>
#include <valgrind/valgrind.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "bare_post.hpp"
#include "main_queue.hpp"
#include "statistics.hpp"

namespace zentavo::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmPasses = 10;

void print(const char* name, long long value) {
  std::printf("%s=%lld\n", name, value);
}

// Waits until a pass that a check may have started besides the one it was answered by has ended,
// so that every later check is answered by its own pass.
void settle() {
  // The program runs far slower under valgrind, so it waits longer there.
  runFor(std::chrono::milliseconds(RUNNING_ON_VALGRIND ? 3000 : 200));
}

int runChecks(int count) {
  int errors = 0;
  for (int i = 0; i < count; ++i) {
    if (!checkAndWait().verdict)
      ++errors;
  }
  return errors;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace

bool parseProbeArguments(int argc, char** argv, ProbeOptions& options) {
  bool probe = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    // An argument without '=' gets an empty value; std::stoi then throws for the numeric options,
    // and main reports that as a probe failure.
    const std::string value(equals == std::string_view::npos ? "" : argument.substr(equals + 1));
    if (name == "--probe")
      probe = true;
    else if (name == "--backend")
      options.backendUrl = value;
    else if (name == "--passes")
      options.passes = std::stoi(value);
    else if (name == "--counted-passes")
      options.countedPasses = std::stoi(value);
    else if (name == "--body-file")
      options.bodyFile = value;
  }
  return probe;
}

int runProbe(const ProbeOptions& options) {
  BackendAccess access;
  access.baseUrl = options.backendUrl;
  prepareHost();

  const std::int64_t before = residentBytes();
  const auto start = Clock::now();
  startSdk(access);
  const std::chrono::duration<double, std::micro> started = Clock::now() - start;
  // started is in microseconds, so multiplying by 1000 gives nanoseconds: 1.5 ms prints
  // initialize_ns=1500000.
  print("initialize_ns", static_cast<long long>(started.count() * 1000));

  const Outcome first = checkAndWait();
  std::printf("first_outcome=%s\n", first.text.c_str());
  settle();
  print("rss_before", before);
  print("rss_started", residentBytes());
  // A first check without a verdict counts as one error.
  int errors = first.verdict ? 0 : 1;

  if (options.countedPasses > 0) {
    errors += runChecks(kWarmPasses);
    // Zeroing after the warm-up keeps one-time work out of the count. The dump name is what
    // dumpInstructions later matches.
    CALLGRIND_ZERO_STATS;
    errors += runChecks(options.countedPasses);
    CALLGRIND_DUMP_STATS_AT("sdk-pass");

    BarePost bare(access, checkPath(), readFile(options.bodyFile));
    for (int i = 0; i < kWarmPasses; ++i)
      errors += bare.post() ? 0 : 1;
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < options.countedPasses; ++i)
      errors += bare.post() ? 0 : 1;
    CALLGRIND_DUMP_STATS_AT("bare-post");
  }

  if (options.passes > 0) {
    errors += runChecks(kWarmPasses);
    print("rss_warm", residentBytes());
    errors += runChecks(options.passes);
    print("rss_end", residentBytes());
  }
  print("errors", errors);
  std::fflush(stdout);
  // Errors are reported in the output rather than the exit status, which is 0 whenever the probe
  // gets this far.
  return 0;
}

std::map<std::string, std::string> parseProbeOutput(const std::string& output) {
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    // Lines without '=' are skipped, and a repeated name keeps its last value.
    if (equals != std::string::npos)
      values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

}  // namespace zentavo::bench
