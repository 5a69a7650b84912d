#pragma once

// Probe runs: the SDK started in a fresh process of its own (the benchmark program started again),
// for what only a fresh process shows: the cost of the start itself, the memory it adds, its growth
// over many passes, and instruction counts under callgrind. The probe prints its measurements as
// "name=value" lines on standard output.

#include <map>
#include <string>

namespace zentavo::bench {

struct ProbeOptions {
  std::string backendUrl;
  // Passes run after the warm-up, for the memory growth.
  int passes = 0;
  // Passes (and as many bare posts of the body in `bodyFile`) counted by callgrind.
  int countedPasses = 0;
  std::string bodyFile;
};

// The probe's options from "--name=value" arguments; nothing when this is no probe run.
bool parseProbeArguments(int argc, char** argv, ProbeOptions& options);

// Runs the probe; returns the process's exit status.
int runProbe(const ProbeOptions& options);

// The "name=value" lines of a probe's output.
std::map<std::string, std::string> parseProbeOutput(const std::string& output);

}  // namespace zentavo::bench
