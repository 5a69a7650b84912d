#pragma once

// Suite: the benchmarks of one run, registered with Google Benchmark, and what they share: the
// back end, the SDK started in this process, the check body and the scratch folder. Lives in the
// benchmark program's main(); everything runs on the thread that runs the benchmarks.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "backend.hpp"
#include "bare_post.hpp"

namespace zentavo::bench {

struct Settings {
  int initializeRuns = 30;  // fresh processes
  int detectionRuns = 200;  // per detection
  int checkPasses = 1000;   // and as many bare posts
  int stallPasses = 200;
  int countedPasses = 100;  // under callgrind
  int memoryPasses = 10000;
};

// Benchmark names, as the table finds them.
namespace names {
inline constexpr const char* kInitialize = "initialize";
inline constexpr const char* kDetectionPrefix = "detection/";
inline constexpr const char* kBarePost = "bare_post";
inline constexpr const char* kCheck = "check";
inline constexpr const char* kMainQueue = "main_queue_hold";
inline constexpr const char* kInstructions = "instructions";
inline constexpr const char* kMemory = "memory";
}  // namespace names

class Suite {
 public:
  // `self`: this program, started again for probe runs; `scratch`: an empty folder of its own.
  Suite(Settings settings, std::string self, std::filesystem::path scratch);
  ~Suite();

  // Registers every benchmark, in the order of the table.
  void registerAll();

  const Settings& settings() const { return settings_; }

 private:
  void initialize(benchmark::State& state);
  void detection(benchmark::State& state, std::size_t index);
  void barePost(benchmark::State& state);
  void check(benchmark::State& state);
  void mainQueueHold(benchmark::State& state);
  void instructions(benchmark::State& state);
  void memory(benchmark::State& state);

  // The SDK of this process, started and past its first passes.
  void ensureSdk();
  // Runs this program as a probe in `dataFolder` (a fresh one when empty); its "name=value" lines.
  std::map<std::string, std::string> probe(const std::vector<std::string>& arguments,
                                           bool underCallgrind = false,
                                           std::filesystem::path dataFolder = {});
  std::filesystem::path freshFolder(const std::string& stem);

  Settings settings_;
  std::string self_;
  std::filesystem::path scratch_;
  int folders_ = 0;
  std::unique_ptr<BackendProcess> backend_;
  std::string body_;
  std::filesystem::path bodyFile_;
  std::unique_ptr<BarePost> bare_;
  bool sdkStarted_ = false;
};

}  // namespace zentavo::bench
