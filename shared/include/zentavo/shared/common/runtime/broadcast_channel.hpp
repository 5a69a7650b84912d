#pragma once

// BroadcastChannel<T>: a channel that keeps its latest value and hands every value to every
// subscriber, one at a time, in the order the channel accepted them.
//
// - A new subscriber first receives the latest value, if the channel has ever carried one.
// - There is room for one value only: while some subscriber has not yet taken the latest value, a
//   send waits until it has. A send into a channel without subscribers never waits; it only
//   replaces the latest value.
// - The latest value is never cleared.
//
// Thread safety: send() and receive() may be called from coroutines on any executor at the same
// time; the shared state is guarded by its mutex. A waiting send or receive resumes on the executor
// of the coroutine that called it. Subscriptions may outlive the channel. A subscription may be
// cancelled from any thread: it leaves the channel at once, so that no send waits for it, and its
// waiting receive, like every later one, never completes (the waiting coroutine is destroyed
// unresumed, on its executor).

#include "zentavo/shared/common/runtime/completion.hpp"

#include <asio/awaitable.hpp>
#include <asio/this_coro.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zentavo::core {

template <class T>
class BroadcastChannel {
  struct Subscriber {
    uint64_t taken = 0;                    // version of the last value this subscriber took
    std::optional<Completion<T>> waiting;  // a receive that waits for the next value
    bool cancelled = false;                // no receive completes any more
  };
  struct PendingSend {
    T value;
    Completion<std::monostate> accepted;
  };

  // The channel's state, shared with its subscriptions so that either may go first.
  class State {
   public:
    void add(const std::shared_ptr<Subscriber>& subscriber) {
      std::lock_guard lock(mutex_);
      subscribers_.push_back(subscriber);
    }

    void remove(const std::shared_ptr<Subscriber>& subscriber) {
      std::unique_lock lock(mutex_);
      std::erase(subscribers_, subscriber);
      acceptPending(lock);
    }

    // Removes `subscriber` and drops its waiting receive, after the lock is released.
    void cancel(const std::shared_ptr<Subscriber>& subscriber) {
      std::optional<Completion<T>> dropped;
      {
        std::unique_lock lock(mutex_);
        subscriber->cancelled = true;
        dropped.swap(subscriber->waiting);
        std::erase(subscribers_, subscriber);
        acceptPending(lock);
      }
    }

    void offer(T value, Completion<std::monostate> accepted) {
      std::unique_lock lock(mutex_);
      pending_.push_back(PendingSend{std::move(value), std::move(accepted)});
      acceptPending(lock);
    }

    void receiveInto(const std::shared_ptr<Subscriber>& subscriber, Completion<T> deliver) {
      std::unique_lock lock(mutex_);
      if (subscriber->cancelled) {
        lock.unlock();
        return;  // `deliver` is dropped: the receive never completes
      }
      if (std::optional<T> value = take(subscriber, lock)) {
        lock.unlock();
        deliver(std::move(*value));
        return;
      }
      subscriber->waiting = std::move(deliver);
    }

    std::optional<T> tryTake(const std::shared_ptr<Subscriber>& subscriber) {
      std::unique_lock lock(mutex_);
      if (subscriber->cancelled)
        return std::nullopt;
      return take(subscriber, lock);
    }

    std::optional<T> latest() const {
      std::lock_guard lock(mutex_);
      return latest_;
    }

    // Drops every waiting receive and send: their coroutines never resume and are destroyed with
    // their queues. Breaks the cycle between the state and the coroutines that wait on it.
    void close() {
      std::vector<Completion<T>> receives;
      std::deque<PendingSend> sends;
      {
        std::lock_guard lock(mutex_);
        for (const auto& subscriber : subscribers_) {
          if (subscriber->waiting)
            receives.push_back(std::move(*subscriber->waiting));
          subscriber->waiting.reset();
        }
        sends.swap(pending_);
      }
    }

   private:
    // The latest value when `subscriber` has not taken it yet; accepts the next waiting send.
    std::optional<T> take(const std::shared_ptr<Subscriber>& subscriber,
                          std::unique_lock<std::mutex>& lock) {
      if (!latest_ || subscriber->taken >= version_)
        return std::nullopt;
      subscriber->taken = version_;
      T value = *latest_;
      acceptPending(lock);
      return value;
    }

    bool everyoneTookLatest() const {
      for (const auto& subscriber : subscribers_) {
        if (subscriber->taken < version_)
          return false;
      }
      return true;
    }

    // Accepts waiting sends, oldest first, for as long as every subscriber has taken the latest
    // value. Completions are called after the lock is released.
    void acceptPending(std::unique_lock<std::mutex>& lock) {
      std::vector<std::pair<Completion<T>, T>> deliveries;
      std::vector<Completion<std::monostate>> accepted;
      while (!pending_.empty() && everyoneTookLatest()) {
        PendingSend send = std::move(pending_.front());
        pending_.pop_front();
        latest_ = std::move(send.value);
        ++version_;
        accepted.push_back(std::move(send.accepted));
        for (const auto& subscriber : subscribers_) {
          if (subscriber->waiting) {
            subscriber->taken = version_;
            deliveries.emplace_back(std::move(*subscriber->waiting), *latest_);
            subscriber->waiting.reset();
          }
        }
      }
      lock.unlock();
      for (auto& [deliver, value] : deliveries)
        deliver(std::move(value));
      for (auto& done : accepted)
        done(std::monostate{});
      lock.lock();
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Subscriber>> subscribers_;  // guarded by mutex_
    std::deque<PendingSend> pending_;                       // guarded by mutex_
    std::optional<T> latest_;                               // guarded by mutex_
    uint64_t version_ = 0;                                  // guarded by mutex_
  };

 public:
  // One subscriber's read-only view of the channel. Dropping it ends the subscription.
  class Subscription {
   public:
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&&) = delete;
    ~Subscription() {
      if (state_)
        state_->remove(subscriber_);
    }

    // Leaves the channel; the waiting receive and every later one never complete. Any thread.
    void cancel() { state_->cancel(subscriber_); }

    // The next value this subscriber has not taken yet, when there is one now; never waits. A
    // cancelled subscription takes nothing.
    std::optional<T> tryReceive() { return state_->tryTake(subscriber_); }

    // Waits for the next value this subscriber has not taken yet.
    asio::awaitable<T> receive() {
      auto executor = co_await asio::this_coro::executor;
      co_return co_await awaitCompletion<T>(executor, [this](Completion<T> deliver) {
        state_->receiveInto(subscriber_, std::move(deliver));
      });
    }

   private:
    friend class BroadcastChannel;
    Subscription(std::shared_ptr<State> state, std::shared_ptr<Subscriber> subscriber)
        : state_(std::move(state)), subscriber_(std::move(subscriber)) {}

    std::shared_ptr<State> state_;
    std::shared_ptr<Subscriber> subscriber_;
  };

  BroadcastChannel() = default;
  ~BroadcastChannel() { state_->close(); }
  BroadcastChannel(const BroadcastChannel&) = delete;
  BroadcastChannel& operator=(const BroadcastChannel&) = delete;

  Subscription subscribe() {
    auto subscriber = std::make_shared<Subscriber>();
    state_->add(subscriber);
    return Subscription(state_, std::move(subscriber));
  }

  // Offers `value`; completes once the channel has accepted it.
  asio::awaitable<void> send(T value) {
    auto executor = co_await asio::this_coro::executor;
    co_await awaitCompletion<std::monostate>(executor,
                                             [this, &value](Completion<std::monostate> accepted) {
                                               state_->offer(std::move(value), std::move(accepted));
                                             });
  }

  // The latest value, if the channel has ever carried one.
  std::optional<T> latest() const { return state_->latest(); }

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zentavo::core
