/*
 * Runs the suite's benchmarks. Some of them time work in this process against the SDK, which is
 * started here once; others start this program again as a probe child and read back its name=value
 * lines. The constructor starts the back end and builds the check body from one run of every
 * detection. barePost posts that same body directly, so its time shows the floor under check. Each
 * benchmark collects its own samples, reports median, p99 and max as counters through setSummary,
 * and times its iterations manually.
 */
#include "suite.hpp"

#include <asio/post.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <utility>

#include "callgrind.hpp"
#include "child_process.hpp"
#include "main_queue.hpp"
#include "probe.hpp"
#include "sdk_under_test.hpp"
#include "statistics.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

namespace zentavo::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

constexpr int kWarmPasses = 20;
constexpr double kMiB = 1024.0 * 1024.0;

// The names of the check types, passed to the back end so that registration asks for exactly
// these.
std::vector<std::string> checkTypeNames() {
  std::vector<std::string> names;
  for (const auto type : benchCheckTypes())
    names.emplace_back(toString(type));
  return names;
}

// Runs a detection on the worker pool, as a pass does, and waits for its result.
core::CheckResult runAlone(core::CheckOperation& detection) {
  // Shared with the completion, which may still be returning from set_value() on its own thread
  // when the result is read here.
  auto result = std::make_shared<std::promise<core::CheckResult>>();
  auto future = result->get_future();
  core::Runtime::shared().startThreads();  // the SDK's start may not have run in this process
  // The detection runs on a worker thread and reports through a callback; get() blocks this thread
  // until set_value, so the reference to the detection stays valid while it runs.
  asio::post(core::Runtime::shared().dispatchers().workers(), [&detection, result] {
    detection.detect(core::TriggeredBy::USER,
                     [result](core::CheckResult found) { result->set_value(std::move(found)); });
  });
  return future.get();
}

void setSummary(benchmark::State& state, const Summary& summary, const std::string& prefix = "") {
  state.counters[prefix + "median_us"] = summary.median;
  state.counters[prefix + "p99_us"] = summary.p99;
  state.counters[prefix + "max_us"] = summary.max;
}

// Reads a probe value as a number. A missing name throws, and so does text that std::stod cannot
// parse; either way the guard in registerAll turns it into a skipped benchmark.
double number(const std::map<std::string, std::string>& values, const std::string& name) {
  const auto found = values.find(name);
  if (found == values.end())
    throw std::runtime_error("the probe did not report " + name);
  return std::stod(found->second);
}

}  // namespace

Suite::Suite(Settings settings, std::string self, std::filesystem::path scratch)
    : settings_(settings), self_(std::move(self)), scratch_(std::move(scratch)) {
  backend_ = std::make_unique<BackendProcess>(checkTypeNames());

  // The body of a check: each detection's result, as a pass sends them.
  std::vector<core::CheckResult> results;
  // One run of each detection, in benchCheckTypes order, gives the results a real pass would send;
  // the serialized body is kept in memory for bare posts and written to disk for the probe's
  // --body-file.
  for (const auto& detection : makeDetections())
    results.push_back(runAlone(*detection));
  body_ = checkRequestBody(results);
  bodyFile_ = scratch_ / "check-body.json";
  std::ofstream(bodyFile_) << body_;
}

Suite::~Suite() = default;

std::filesystem::path Suite::freshFolder(const std::string& stem) {
  // The shared counter makes each folder unique within scratch across all stems: data-1,
  // callgrind-2, data-3 and so on.
  auto folder = scratch_ / (stem + "-" + std::to_string(++folders_));
  std::filesystem::create_directories(folder);
  return folder;
}

std::map<std::string, std::string> Suite::probe(const std::vector<std::string>& arguments,
                                                bool underCallgrind,
                                                std::filesystem::path dataFolder) {
  if (dataFolder.empty())
    dataFolder = freshFolder("data");
  std::vector<std::string> argv;
  std::filesystem::path dumps;
  // Under callgrind the child runs inside valgrind and writes its dumps into a fresh folder, with
  // instruction-level and line-level dumping turned off.
  if (underCallgrind) {
    dumps = freshFolder("callgrind");
    argv = {"valgrind",
            "--tool=callgrind",
            "-q",
            "--dump-instr=no",
            "--dump-line=no",
            "--callgrind-out-file=" + (dumps / "callgrind.out").string()};
  }
  argv.push_back(self_);
  argv.push_back("--probe");
  argv.push_back("--backend=" + backend_->access().baseUrl);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The data folder reaches the child through its environment, so a second probe given the same
  // folder starts where the first one left it.
  const auto [status, output] = runToEnd(argv, {{"ZENTAVO_DATA_DIR", dataFolder.string()}});
  if (status != 0)
    throw std::runtime_error("the probe run failed with status " + std::to_string(status));
  auto values = parseProbeOutput(output);
  if (underCallgrind) {
    // Only the dumps named sdk-pass and bare-post are read; a missing dump leaves its key absent,
    // and number() then throws when a benchmark asks for it.
    for (const char* name : {"sdk-pass", "bare-post"}) {
      if (auto count = dumpInstructionsIn(dumps, name))
        values[std::string("instructions_") + name] = std::to_string(*count);
    }
  }
  return values;
}

void Suite::ensureSdk() {
  if (sdkStarted_)
    return;
  // The flag is set before the start, so a start that throws is not attempted again by a later
  // benchmark.
  sdkStarted_ = true;
  startSdk(backend_->access());
  // The first check must give a verdict; after that comes a pause, then twenty warm passes, all
  // before any timed pass.
  const Outcome first = checkAndWait();
  if (!first.verdict)
    throw std::runtime_error("the SDK's first check failed: " + first.text);
  runFor(std::chrono::milliseconds(200));
  for (int i = 0; i < kWarmPasses; ++i)
    checkAndWait();
}

void Suite::registerAll() {
  // A benchmark that fails (the back end gone, a probe that crashed) is reported as skipped.
  auto guarded = [](benchmark::State& state, auto&& body) {
    try {
      body();
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
  };
  // Registers a member benchmark with a fixed iteration count and manual time, so the reported
  // time is only what each iteration passes to SetIterationTime, shown in microseconds.
  auto add = [this, guarded](const std::string& name, int iterations, auto member) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [this, member, guarded](benchmark::State& state) {
                                   guarded(state, [&] { (this->*member)(state); });
                                 })
        ->Iterations(iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  };
  add(names::kInitialize, settings_.initializeRuns, &Suite::initialize);
  const auto types = benchCheckTypes();
  // One benchmark per check type, named detection/ plus the type's name; the index picks the
  // matching element of makeDetections().
  for (std::size_t i = 0; i < types.size(); ++i) {
    benchmark::RegisterBenchmark(
        (std::string(names::kDetectionPrefix) + std::string(toString(types[i]))).c_str(),
        [this, i, guarded](benchmark::State& state) {
          guarded(state, [&] { detection(state, i); });
        })
        ->Iterations(settings_.detectionRuns)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  add(names::kBarePost, settings_.checkPasses, &Suite::barePost);
  add(names::kCheck, settings_.checkPasses, &Suite::check);
  add(names::kMainQueue, settings_.stallPasses, &Suite::mainQueueHold);
  add(names::kInstructions, 1, &Suite::instructions);
  add(names::kMemory, 1, &Suite::memory);
}

void Suite::initialize(benchmark::State& state) {
  std::vector<double> micros;
  std::vector<double> laterMicros;
  std::vector<double> addedMiB;
  for (auto _ : state) {
    // The first start in a fresh data folder, then a later start in the folder it left.
    const auto folder = freshFolder("data");
    const auto values = probe({}, false, folder);
    const auto later = probe({}, false, folder);
    const double taken = number(values, "initialize_ns") / 1000.0;
    micros.push_back(taken);
    laterMicros.push_back(number(later, "initialize_ns") / 1000.0);
    // The memory the first start added, in MiB: a growth of 3,145,728 bytes gives 3.0.
    addedMiB.push_back((number(values, "rss_started") - number(values, "rss_before")) / kMiB);
    if (number(values, "errors") != 0 || number(later, "errors") != 0)
      state.SkipWithError("a probe's first check failed");
    // Only the first start's time counts as the iteration's time; the later start shows up only in
    // the later_ counters.
    state.SetIterationTime(taken / 1e6);
  }
  setSummary(state, summarize(micros));
  setSummary(state, summarize(laterMicros), "later_");
  const Summary added = summarize(addedMiB);
  state.counters["rss_added_median_mib"] = added.median;
  state.counters["rss_added_p99_mib"] = added.p99;
}

void Suite::detection(benchmark::State& state, std::size_t index) {
  // A fresh detection at the same index as this benchmark's check type, reused for every
  // iteration.
  auto detection = makeDetections().at(index);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    runAlone(*detection);
    const Micros taken = Clock::now() - start;
    micros.push_back(taken.count());
    state.SetIterationTime(taken.count() / 1e6);
  }
  setSummary(state, summarize(micros));
  state.counters["every_pass"] = detection->runtimeCheck() ? 1 : 0;
}

void Suite::barePost(benchmark::State& state) {
  // The poster is made and warmed on the first run only; later runs reuse it with the body built
  // in the constructor.
  if (!bare_) {
    bare_ = std::make_unique<BarePost>(backend_->access(), checkPath(), body_);
    for (int i = 0; i < kWarmPasses; ++i)
      bare_->post();
  }
  std::vector<double> micros;
  int failures = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    failures += bare_->post() ? 0 : 1;
    const Micros taken = Clock::now() - start;
    micros.push_back(taken.count());
    state.SetIterationTime(taken.count() / 1e6);
  }
  setSummary(state, summarize(micros));
  state.counters["body_bytes"] = static_cast<double>(body_.size());
  // Failed posts still count in the timings; the skip is set only after all the iterations have
  // run.
  if (failures > 0)
    state.SkipWithError("a bare post was not answered 200");
}

void Suite::check(benchmark::State& state) {
  // Starts the SDK on first use, so benchmarks that never need it do not pay for the start.
  ensureSdk();
  std::vector<double> micros;
  int failures = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    failures += checkAndWait().verdict ? 0 : 1;
    const Micros taken = Clock::now() - start;
    micros.push_back(taken.count());
    state.SetIterationTime(taken.count() / 1e6);
  }
  setSummary(state, summarize(micros));
  if (failures > 0)
    state.SkipWithError("a check ended in an error");
}

void Suite::mainQueueHold(benchmark::State& state) {
  ensureSdk();
  std::vector<Hold> holds;
  for (auto _ : state) {
    struct Wait {
      bool done = false;
    };
    // The flag lives on the heap and is shared with the completion, which runs on the main queue;
    // runTimedUntil is handed the flag and records holds into the same vector across iterations.
    auto wait = std::make_shared<Wait>();
    const auto start = Clock::now();
    checkSdk([wait](const Outcome&) { wait->done = true; });
    runTimedUntil(wait->done, holds);
    const Micros taken = Clock::now() - start;
    state.SetIterationTime(taken.count() / 1e6);
  }
  std::vector<double> micros;
  double longestUndisturbed = 0;
  double longestWaited = 0;
  double longestPreempted = 0;
  int waited = 0;
  int preempted = 0;
  // A hold can be both waited and preempted, and then it counts in both; the undisturbed maximum
  // takes only holds that have neither flag.
  for (const Hold& hold : holds) {
    micros.push_back(hold.micros);
    waited += hold.waited ? 1 : 0;
    preempted += hold.preempted ? 1 : 0;
    if (hold.waited)
      longestWaited = std::max(longestWaited, hold.micros);
    if (hold.preempted)
      longestPreempted = std::max(longestPreempted, hold.micros);
    if (!hold.waited && !hold.preempted)
      longestUndisturbed = std::max(longestUndisturbed, hold.micros);
  }
  const Summary summary = summarize(micros);
  setSummary(state, summary, "hold_");
  // handlers is the number of main-queue tasks timed over all passes, not the number of passes.
  state.counters["handlers"] = static_cast<double>(summary.count);
  // Tasks during which the thread waited for something, or lost its processor to another thread,
  // and the longest hold of the others.
  state.counters["waited"] = waited;
  state.counters["preempted"] = preempted;
  state.counters["hold_max_undisturbed_us"] = longestUndisturbed;
  state.counters["hold_max_waited_us"] = longestWaited;
  state.counters["hold_max_preempted_us"] = longestPreempted;
}

void Suite::instructions(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    // Under callgrind the timed iteration includes valgrind's own start and the whole probe, so
    // its time is not a pass time.
    const auto values = probe({"--counted-passes=" + std::to_string(settings_.countedPasses),
                               "--body-file=" + bodyFile_.string()},
                              true);
    state.SetIterationTime(Micros(Clock::now() - start).count() / 1e6);
    if (number(values, "errors") != 0)
      state.SkipWithError("a counted check or post failed");
    const double passes = settings_.countedPasses;
    // Dump totals are divided by the counted passes: 5,000,000 instructions over 100 passes give
    // 50,000 per pass.
    state.counters["pass_instructions"] = number(values, "instructions_sdk-pass") / passes;
    state.counters["bare_post_instructions"] = number(values, "instructions_bare-post") / passes;
  }
}

void Suite::memory(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto values = probe({"--passes=" + std::to_string(settings_.memoryPasses)});
    state.SetIterationTime(Micros(Clock::now() - start).count() / 1e6);
    if (number(values, "errors") != 0)
      state.SkipWithError("a check ended in an error");
    // rss_added is what starting the SDK cost; rss_growth is the change between the probe's warm
    // and end readings, across memoryPasses passes.
    state.counters["rss_added_mib"] =
        (number(values, "rss_started") - number(values, "rss_before")) / kMiB;
    state.counters["rss_growth_mib"] =
        (number(values, "rss_end") - number(values, "rss_warm")) / kMiB;
    state.counters["passes"] = settings_.memoryPasses;
  }
}

}  // namespace zentavo::bench
