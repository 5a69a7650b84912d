#pragma once

// Running the SDK's main queue on the benchmark's thread, the way a host application's main
// thread runs it: through the host hooks, or task by task to time each one. Only the benchmark's
// thread may call these.

#include <chrono>
#include <vector>

#include "sdk_under_test.hpp"

namespace zentavo::bench {

// Runs the main queue through the host hook until `done` is true; whatever sets `done` calls
// sdk::stopMainQueue() too.
void runUntil(const bool& done);

// How long one handler held the main queue, and whether the thread left its processor meanwhile:
// because it waited for something (voluntary) or because the system ran another thread on it
// (involuntary).
struct Hold {
  double micros = 0;
  bool waited = false;
  bool preempted = false;
};

// Runs the main queue until `done` is true without ever sleeping in it, and appends each
// handler's hold to `holds`.
void runTimedUntil(const bool& done, std::vector<Hold>& holds);

// Runs the main queue for `duration`, so that work still in flight reaches its end.
void runFor(std::chrono::milliseconds duration);

// Asks for a verdict and runs the main queue until it arrives.
Outcome checkAndWait();

}  // namespace zentavo::bench
