#pragma once

// Checked thread contracts. State that lives on the main queue (the manager's operations list and
// observer slot, a detection's cached result, ...) is touched without a lock because only the
// thread that runs the main queue touches it. ZENTAVO_DCHECK_ON_MAIN_QUEUE(mainExecutor), placed at
// the members that say "main queue only", asserts that contract on every call:
//
//   Operations& operations() {
//     ZENTAVO_DCHECK_ON_MAIN_QUEUE(dispatchers_.main());
//     return operations_;
//   }
//
// The checks are on in builds without NDEBUG (Debug, and so the sanitizer presets) and in any build
// configured with -DZENTAVO_DCHECK=ON; elsewhere the macro expands to nothing and its argument is
// not evaluated. A failed check prints the member that was called and ends the process.

#include <asio/any_io_executor.hpp>

#if !defined(NDEBUG) || defined(ZENTAVO_DCHECK)
#define ZENTAVO_DCHECK_IS_ON() 1
#else
#define ZENTAVO_DCHECK_IS_ON() 0
#endif

namespace zentavo::core {

// True when the calling thread is running `queue` right now (inside its run(), poll() or
// run_one()). `queue` is an io_context's executor, as the main queue always is; an executor of any
// other kind cannot tell and reads as true.
bool runsOnCurrentThread(const asio::any_io_executor& queue);

// Ends the process, naming `member`, when the calling thread does not run `queue`.
void checkRunsOnCurrentThread(const asio::any_io_executor& queue, const char* member);

}  // namespace zentavo::core

#if ZENTAVO_DCHECK_IS_ON()
#define ZENTAVO_DCHECK_ON_MAIN_QUEUE(mainExecutor) \
  ::zentavo::core::checkRunsOnCurrentThread((mainExecutor), __func__)
#else
#define ZENTAVO_DCHECK_ON_MAIN_QUEUE(mainExecutor) static_cast<void>(0)
#endif
