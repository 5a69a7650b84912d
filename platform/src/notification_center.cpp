/*
 * Delivers named notifications to observers on the main queue. addObserver stores each observer
 * under a new id, and post queues one delivery that holds the shared state. deliver takes a
 * snapshot of the matching observers and calls each one that is still registered when its turn
 * comes. Queued deliveries share the state, so one can run after the center is gone; the
 * destructor clears the registrations so such a delivery calls nobody.
 */
#include "zentavo/platform/notification_center.hpp"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace zentavo::platform {

namespace {

struct Registration {
  std::uint64_t id;
  std::string name;
  std::shared_ptr<const NotificationCenter::Observer> observer;
};

}  // namespace

struct NotificationCenter::State {
  explicit State(MainQueuePoster poster) : postToMain(std::move(poster)) {}

  // The observers registered for `name` at this moment, in registration order.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const Observer>>> observersOf(
      std::string_view name) {
    // The list is copied under the lock and called without it, so observers may add or remove
    // observers. One added during a delivery is not called by that delivery.
    std::lock_guard lock(mutex);
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const Observer>>> found;
    for (const auto& registration : registrations)
      if (registration.name == name)
        found.emplace_back(registration.id, registration.observer);
    return found;
  }

  bool isRegistered(std::uint64_t id) {
    std::lock_guard lock(mutex);
    return std::any_of(registrations.begin(), registrations.end(),
                       [id](const Registration& r) { return r.id == id; });
  }

  // Runs on the main queue.
  void deliver(std::string_view name) {
    for (const auto& [id, observer] : observersOf(name)) {
      // An earlier observer of this delivery may have removed a later one.
      if (isRegistered(id))
        (*observer)();
    }
  }

  const MainQueuePoster postToMain;
  std::mutex mutex;
  std::uint64_t nextId = 1;                 // guarded by mutex
  std::vector<Registration> registrations;  // guarded by mutex
};

NotificationCenter::NotificationCenter(MainQueuePoster postToMain)
    : state_(std::make_shared<State>(std::move(postToMain))) {}

NotificationCenter::~NotificationCenter() {
  std::lock_guard lock(state_->mutex);
  state_->registrations.clear();
}

NotificationCenter::ObserverToken NotificationCenter::addObserver(std::string_view name,
                                                                  Observer observer) {
  std::lock_guard lock(state_->mutex);
  // Each registration gets its own id, so a token removes exactly the one registration it came
  // from.
  const std::uint64_t id = state_->nextId++;
  state_->registrations.push_back(
      Registration{id, std::string(name), std::make_shared<const Observer>(std::move(observer))});
  return ObserverToken(id);
}

void NotificationCenter::removeObserver(ObserverToken token) {
  std::lock_guard lock(state_->mutex);
  // Removing a token that was already removed finds nothing and does nothing.
  std::erase_if(state_->registrations,
                [&token](const Registration& r) { return r.id == token.id_; });
}

void NotificationCenter::post(std::string_view name) {
  // The name is copied into a string because the view may not outlive this call, while the
  // delivery runs later.
  state_->postToMain([state = state_, name = std::string(name)] { state->deliver(name); });
}

}  // namespace zentavo::platform
