#pragma once

// ThreadStartFailure: raised where the SDK cannot have a thread it needs (a thread limit, a pid
// limit of the container, too little address space for a stack). Its text names the system's
// reason: "cannot start the SDK's threads: Resource temporarily unavailable".

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace zentavo::core {

class ThreadStartFailure : public std::runtime_error {
 public:
  explicit ThreadStartFailure(const std::string& reason)
      : std::runtime_error("cannot start the SDK's threads: " + reason) {}
};

// Makes thread starts of startThread() fail as under a thread limit (EAGAIN): after the next
// `after` starts, which succeed, the `count` starts that follow fail.
void failThreadStartsForTesting(int count, int after = 0);

namespace detail {
// True when this start is one that failThreadStartsForTesting() asked to fail.
bool takeFailedThreadStart();
}  // namespace detail

// Starts a thread that runs `body`; raises ThreadStartFailure when the system gives none.
template <class Body>
std::thread startThread(Body&& body) {
  try {
    if (detail::takeFailedThreadStart())
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::forward<Body>(body));
  } catch (const std::system_error& e) {
    throw ThreadStartFailure(e.code().message());
  } catch (const std::bad_alloc&) {
    throw ThreadStartFailure("out of memory");
  }
}

}  // namespace zentavo::core
