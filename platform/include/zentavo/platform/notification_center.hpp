#pragma once

// NotificationCenter: named notifications of the application's life, such as becoming active and
// about to resign being active. Anyone may post from any thread; every observer registered for the
// name is called on the main queue, in the order of registration, one delivery per post, in the
// order of the posts. An observer removed before a delivery runs is not called by it.
//
// Owned by whoever made it (the SDK keeps one default center for the life of the process). Every
// member may be called from any thread. The center may be destroyed while deliveries are pending
// on the main queue: they then call nobody.

#include "zentavo/platform/main_queue_poster.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zentavo::platform {

// The application became active (it is in the foreground and receives events).
inline constexpr std::string_view UIApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
// The application is about to stop being active (it goes to the background or is interrupted).
inline constexpr std::string_view UIApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";

class NotificationCenter {
 public:
  using Observer = std::function<void()>;

  // Identifies one registration, for removeObserver().
  class ObserverToken {
   public:
    bool operator==(const ObserverToken&) const = default;

   private:
    friend class NotificationCenter;
    explicit ObserverToken(std::uint64_t id) : id_(id) {}
    std::uint64_t id_;
  };

  explicit NotificationCenter(MainQueuePoster postToMain);
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Registers `observer` for every later post of `name`, whoever posts it.
  ObserverToken addObserver(std::string_view name, Observer observer);
  // Ends a registration; an unknown or already removed token is ignored.
  void removeObserver(ObserverToken token);
  // Queues one delivery of `name` on the main queue and returns at once.
  void post(std::string_view name);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zentavo::platform
