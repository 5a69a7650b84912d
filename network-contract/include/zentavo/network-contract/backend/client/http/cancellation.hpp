#pragma once

// Cancellation: says that the requests of one user of the back-end client (one start of the SDK)
// are no longer wanted. Once cancel() has been called, the HTTP clients that carry it send no
// further request (no second send after a refusal, no token request), and a transfer under way
// that carries it ends at once with HttpTransferAbandoned.
//
// Shared by whoever cancels and the clients and requests that carry it. Every member may be
// called from any thread.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace zentavo::client {

class Cancellation {
 public:
  Cancellation() = default;
  Cancellation(const Cancellation&) = delete;
  Cancellation& operator=(const Cancellation&) = delete;

  bool isCancelled() const noexcept { return cancelled_.load(std::memory_order_acquire); }

  // Cancels for good and wakes every live Watch; returns once each wake-up has run. Later calls
  // do nothing.
  void cancel();

  // Wakes a transfer blocked in its transport when the cancellation comes. While a Watch lives,
  // cancel() calls its `wake` once, on the cancelling thread, with the cancellation's lock held:
  // `wake` must be short, must not throw and must not use the cancellation. Its destruction waits
  // for a wake-up that is running. A Watch made after cancel() is never woken: whoever makes one
  // checks isCancelled() afterwards.
  class Watch {
   public:
    Watch(Cancellation& cancellation, std::function<void()> wake);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    friend class Cancellation;
    Cancellation& cancellation_;
    const std::function<void()> wake_;
  };

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;             // guards watches_; held while cancel() wakes them
  std::vector<Watch*> watches_;  // live watches, in the order they were made
};

}  // namespace zentavo::client
