#pragma once

// Running the SDK's main queue on the benchmark's thread, the way a host application's main
// thread runs it. Only the benchmark's thread may call these.

#include <chrono>
#include <vector>

#include "sdk_under_test.hpp"

namespace zentavo::bench {

// Runs the main queue until `done` is true, sleeping inside the queue while it is idle.
void runUntil(const bool& done);

// Runs the main queue until `done` is true without ever sleeping in it, and appends to
// `handlerMicros` how long each handler held the queue, in microseconds.
void runTimedUntil(const bool& done, std::vector<double>& handlerMicros);

// Runs the main queue for `duration`, so that work still in flight reaches its end.
void runFor(std::chrono::milliseconds duration);

// Asks for a verdict and runs the main queue until it arrives.
Outcome checkAndWait();

}  // namespace zentavo::bench
