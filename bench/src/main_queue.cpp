#include "main_queue.hpp"

#include <sys/resource.h>

#include <memory>
#include <stdexcept>

#include "zentavo/ZentavoSDK/host.hpp"

namespace zentavo::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Far longer than any pass: a run of the main queue that outlasts it means the SDK hangs.
constexpr std::chrono::seconds kGuard(60);

}  // namespace

void runUntil(const bool& done) {
  while (!done) {
    const auto start = Clock::now();
    if (!sdk::runMainQueueFor(kGuard))
      throw std::runtime_error("the SDK refused to run its main queue on this thread");
    if (!done && Clock::now() - start >= kGuard)
      throw std::runtime_error("no verdict within a minute");
  }
}

void runTimedUntil(const bool& done, std::vector<Hold>& holds) {
  auto& queue = mainQueue();
  // A host run ended by stopMainQueue() leaves the queue stopped until its next run.
  if (queue.stopped())
    queue.restart();
  rusage before{};
  getrusage(RUSAGE_THREAD, &before);
  while (!done) {
    const auto start = Clock::now();
    if (queue.poll_one() > 0) {
      const std::chrono::duration<double, std::micro> held = Clock::now() - start;
      rusage after{};
      getrusage(RUSAGE_THREAD, &after);
      holds.push_back(Hold{held.count(), after.ru_nvcsw != before.ru_nvcsw,
                           after.ru_nivcsw != before.ru_nivcsw});
      before = after;
    } else if (queue.stopped()) {
      throw std::runtime_error("the SDK's main queue stopped");
    }
  }
}

void runFor(std::chrono::milliseconds duration) {
  if (!sdk::runMainQueueFor(duration))
    throw std::runtime_error("the SDK refused to run its main queue on this thread");
}

Outcome checkAndWait() {
  // The SDK calls a completion again for a later pass, maybe after this call has returned.
  struct Wait {
    bool done = false;
    Outcome outcome;
  };
  auto wait = std::make_shared<Wait>();
  checkSdk([wait](const Outcome& received) {
    if (!wait->done) {
      wait->outcome = received;
      wait->done = true;
      sdk::stopMainQueue();
    }
  });
  runUntil(wait->done);
  return wait->outcome;
}

}  // namespace zentavo::bench
