#pragma once

// The SDK as the benchmarks drive it, through its public API: started against the back end, asked
// for verdicts; and its detections, made one by one. The SDK's main queue is run by the
// benchmark's own thread, as a host application runs it; nothing else runs it. Everything here is
// process-wide, like the SDK itself: call it from the one benchmark thread.

#include <asio/io_context.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend.hpp"
#include "zentavo/shared/common/models/check_type.hpp"
#include "zentavo/shared/detections/check_operation.hpp"

namespace zentavo::bench {

// A check's outcome: a verdict with its text ("SAFE/ticket-9"), or the error's text.
struct Outcome {
  bool verdict = false;
  std::string text;
};
using Completion = std::function<void(const Outcome&)>;

// Sets the host application's identity; call once, before startSdk().
void prepareHost();

// Starts the SDK against the back end (the host's initialize call); returns when that call
// returns. Registration and the first pass go on in the background. Throws when it refuses.
void startSdk(const BackendAccess& access);

// Asks for a verdict. `completion` runs on the main queue with the outcome of the pass that the
// request starts (or of the first pass, while the registration is still going on).
void checkSdk(Completion completion);

// The SDK's main queue, for a benchmark that times each of its tasks.
asio::io_context& mainQueue();

// The path of the back end's check call for this host application.
std::string checkPath();

// The check types that the back end asks for at registration: each has a detection.
std::vector<core::CheckType> benchCheckTypes();

// A new detection for each of benchCheckTypes(), in that order.
std::vector<std::shared_ptr<core::CheckOperation>> makeDetections();

}  // namespace zentavo::bench
