#include "zentavo/shared/core/dovra_sdk.hpp"

#include "zentavo/shared/common/runtime/runtime.hpp"
#include "zentavo/shared/common/runtime/tasks.hpp"

#include <asio/strand.hpp>

#include <utility>

namespace zentavo::core {

DovraSdk::DovraSdk(asio::any_io_executor global) : sends_(asio::make_strand(std::move(global))) {}

DovraSdk& DovraSdk::shared() {
  // Never destroyed: managers' subscriptions wait on its channels for the life of the process.
  static DovraSdk* const facade = new DovraSdk(Runtime::shared().dispatchers().global());
  return *facade;
}

template <class T>
void DovraSdk::sendLater(BroadcastChannel<T>& channel, T value, const char* name) {
  // The strand starts the sends one after another, in the order of the calls; a send that waits
  // for a subscriber has offered its value already and frees the strand, so it holds back only
  // the later values of its own channel, which the channel accepts after it.
  launch(sends_, name, [&channel, value = std::move(value)]() -> asio::awaitable<void> {
    co_await channel.send(value);
  });
}

void DovraSdk::check(std::shared_ptr<FraudulentCheckObserver> result) {
  sendLater(checkChannel_, std::move(result), "check");
}

void DovraSdk::subscribe(std::shared_ptr<FraudulentCheckObserver> observer) {
  sendLater(subscriptionChannel_, std::move(observer), "subscribe");
}

void DovraSdk::unsubscribe() {
  sendLater(subscriptionChannel_, FraudulentCheckObserver::empty(), "unsubscribe");
}

void DovraSdk::logging(bool enable) {
  sendLater(loggingChannel_, enable, "logging");
}

void DovraSdk::setUserID(std::string id) {
  sendLater(userIdChannel_, std::move(id), "setUserID");
}

}  // namespace zentavo::core
