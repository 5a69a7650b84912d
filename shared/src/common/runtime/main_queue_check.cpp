/*
 * Tests whether the caller runs on a queue's thread, and aborts with a message on stderr when a
 * member is called off it.
 */
#include "zentavo/shared/common/runtime/main_queue_check.hpp"

#include <asio/io_context.hpp>

#include <cstdio>
#include <cstdlib>

namespace zentavo::core {

bool runsOnCurrentThread(const asio::any_io_executor& queue) {
  const auto* context = queue.target<asio::io_context::executor_type>();
  // An executor that does not wrap an io_context executor cannot be checked, so it passes.
  return context == nullptr || context->running_in_this_thread();
}

void checkRunsOnCurrentThread(const asio::any_io_executor& queue, const char* member) {
  if (runsOnCurrentThread(queue))
    return;
  std::fprintf(stderr, "Thread contract broken: %s called off the main queue\n", member);
  std::abort();
}

}  // namespace zentavo::core
