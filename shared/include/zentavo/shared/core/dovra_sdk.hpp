#pragma once

// DovraSdk: the process-wide command facade of the core. The platform layer never calls an SDK
// manager directly: each command becomes a value on one of four broadcast channels, to which every
// manager subscribes when it is initialised. A value sent before a manager exists reaches it when
// it subscribes (each channel keeps its latest value).
//
// Every command only starts a task on the global concurrent queue and returns at once, from any
// thread; the send itself may wait there for a slow subscriber. The tasks start one after another
// (a strand of the global queue), so the values of commands called from one thread are offered in
// the order of the calls, across the four channels too, and each channel accepts its values in
// that order. A send that waits for a slow subscriber has offered its value already: it holds back
// only the later values of its own channel, and the caller never waits.

#include "zentavo/shared/common/runtime/broadcast_channel.hpp"
#include "zentavo/shared/core/fraudulent_check_observer.hpp"

#include <asio/any_io_executor.hpp>

#include <memory>
#include <string>

namespace zentavo::core {

class DovraSdkInterface {
 public:
  virtual ~DovraSdkInterface() = default;
  virtual void check(std::shared_ptr<FraudulentCheckObserver> result) = 0;
  virtual void subscribe(std::shared_ptr<FraudulentCheckObserver> observer) = 0;
  virtual void unsubscribe() = 0;
  virtual void logging(bool enable) = 0;
  virtual void setUserID(std::string id) = 0;
};

class DovraSdk final : public DovraSdkInterface {
 public:
  using ObserverChannel = BroadcastChannel<std::shared_ptr<FraudulentCheckObserver>>;

  // A facade whose sends run on `global` (tests make their own; the SDK uses shared()).
  explicit DovraSdk(asio::any_io_executor global);

  // The process-wide facade, built on first use from any thread, sending on the global concurrent
  // queue of the shared runtime. It lives for the process.
  static DovraSdk& shared();

  void check(std::shared_ptr<FraudulentCheckObserver> result) override;
  void subscribe(std::shared_ptr<FraudulentCheckObserver> observer) override;
  void unsubscribe() override;
  void logging(bool enable) override;
  void setUserID(std::string id) override;

  // Read-only views for subscribers.
  ObserverChannel& subscriptionChannel() { return subscriptionChannel_; }
  ObserverChannel& checkChannel() { return checkChannel_; }
  BroadcastChannel<bool>& loggingChannel() { return loggingChannel_; }
  BroadcastChannel<std::string>& userIdChannel() { return userIdChannel_; }

 private:
  template <class T>
  void sendLater(BroadcastChannel<T>& channel, T value, const char* name);

  ObserverChannel subscriptionChannel_;
  ObserverChannel checkChannel_;
  BroadcastChannel<bool> loggingChannel_;
  BroadcastChannel<std::string> userIdChannel_;
  // A strand of the global concurrent queue: every send starts here, in the order of the calls.
  asio::any_io_executor sends_;
};

}  // namespace zentavo::core
