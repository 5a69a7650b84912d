#include "main_queue.hpp"

#include <memory>
#include <stdexcept>

namespace zentavo::bench {
namespace {

using Clock = std::chrono::steady_clock;

void stopped() {
  throw std::runtime_error("the SDK's main queue stopped");
}

}  // namespace

void runUntil(const bool& done) {
  auto& queue = mainQueue();
  while (!done) {
    if (queue.run_one() == 0)
      stopped();
  }
}

void runTimedUntil(const bool& done, std::vector<double>& handlerMicros) {
  auto& queue = mainQueue();
  while (!done) {
    const auto start = Clock::now();
    if (queue.poll_one() > 0) {
      const std::chrono::duration<double, std::micro> held = Clock::now() - start;
      handlerMicros.push_back(held.count());
    } else if (queue.stopped()) {
      stopped();
    }
  }
}

void runFor(std::chrono::milliseconds duration) {
  mainQueue().run_for(duration);
}

Outcome checkAndWait() {
  // The SDK may call a completion again for a later pass, after this call has returned.
  struct Wait {
    bool done = false;
    Outcome outcome;
  };
  auto wait = std::make_shared<Wait>();
  checkSdk([wait](const Outcome& received) {
    if (!wait->done) {
      wait->outcome = received;
      wait->done = true;
    }
  });
  runUntil(wait->done);
  return wait->outcome;
}

}  // namespace zentavo::bench
