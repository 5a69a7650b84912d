#pragma once

// ChildProcess: a program started by the benchmarks (the back end, a probe run of the benchmark
// program itself, valgrind, strip), with its standard output read through a pipe. Standard error
// is shared with this process. Owned by whoever started it; one thread uses it at a time. The
// destructor ends a child that still runs (SIGTERM to that one process) and reaps it.

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zentavo::bench {

class ChildProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Starts argv[0] (looked up in PATH when it has no slash) with this process's environment, in
  // which `environment` sets or replaces variables. Throws std::runtime_error when it cannot start.
  explicit ChildProcess(const std::vector<std::string>& argv, const Environment& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its standard output without the line end; nothing at its end.
  std::optional<std::string> readLine();
  // The rest of its standard output.
  std::string readAll();
  // Waits for it to end: its exit status, or 128 + the signal that ended it.
  int wait();
  // Asks it to end (SIGTERM) and waits for it.
  int terminate();

  pid_t pid() const { return pid_; }

 private:
  bool fill();

  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffer_;
  std::optional<int> status_;
};

// Runs a program to its end: its exit status and standard output.
std::pair<int, std::string> runToEnd(const std::vector<std::string>& argv,
                                     const ChildProcess::Environment& environment = {});

}  // namespace zentavo::bench
