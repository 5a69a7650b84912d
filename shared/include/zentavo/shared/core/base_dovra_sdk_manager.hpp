#pragma once

// BaseDovraSdkManager: the orchestrator of the core, one per start of the SDK. It registers the
// device once, hands the back end's checks to the platform's registration callback, runs passes
// over its detection operations at start, on request and periodically while in the foreground,
// sends each pass's results and delivers the verdict, or a public failure, to its single observer.
//
// Ownership: always held by a std::shared_ptr; every task it starts holds it too, so it lives
// until stop() and then until its work in flight has ended. stop() ends the manager for good: its
// logging switch is switched off at once, its subscriptions to the facade's channels and its
// periodic loop end, a registration or pass still in flight delivers, stores and sends nothing
// more (its transfers under way end at once), and the manager with its container is let go once
// that work is over. Threads: construct it, set the provider and call initialize() on any one
// thread; stop() and isStopped() from any thread; everything else (its channel subscriptions, the
// registration task, passes, the periodic loop, detectAll(), operations(), observer calls) runs on
// the main queue, where its state lives. Only the logging switch is reached from other threads too
// (by initialize() and stop()): the stop gate's lock guards it.

#include "zentavo/shared/common/logging/kept_lines.hpp"
#include "zentavo/shared/common/logging/logging_switch.hpp"
#include "zentavo/shared/common/models/check_with_configurations.hpp"
#include "zentavo/shared/common/models/triggered_by.hpp"
#include "zentavo/shared/common/runtime/dispatchers.hpp"
#include "zentavo/shared/common/runtime/main_queue_check.hpp"
#include "zentavo/shared/common/runtime/stop_gate.hpp"
#include "zentavo/shared/common/util/set_once.hpp"
#include "zentavo/shared/core/dovra_sdk.hpp"
#include "zentavo/shared/core/fraudulent_check_observer.hpp"
#include "zentavo/shared/detections/check_operation.hpp"
#include "zentavo/shared/di/base_service_provider.hpp"

#include <asio/awaitable.hpp>
#include <asio/cancellation_signal.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zentavo::core {

class BaseDovraSdkManager : public std::enable_shared_from_this<BaseDovraSdkManager> {
 public:
  using Operations = std::vector<std::shared_ptr<CheckOperation>>;
  using RegistrationCallback = std::function<void(const std::vector<CheckWithConfigurations>&)>;

  static constexpr int64_t kDefaultPeriodMillis = 900000;
  static constexpr const char* kPeriodKey = "periodic_interval";
  static constexpr int64_t kPeriodicGapSlackMillis = 1000;
  // The longest single wait of the periodic loop; a longer period waits this long per tick, and the
  // gap test still uses the period itself.
  static constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24 * 365);

  explicit BaseDovraSdkManager(Dispatchers dispatchers);
  virtual ~BaseDovraSdkManager() = default;
  BaseDovraSdkManager(const BaseDovraSdkManager&) = delete;
  BaseDovraSdkManager& operator=(const BaseDovraSdkManager&) = delete;

  const std::shared_ptr<BaseServiceProvider>& sharedProvider() const {
    return sharedProvider_.get();
  }
  void setSharedProvider(std::shared_ptr<BaseServiceProvider> provider) {
    sharedProvider_.set(std::move(provider));
  }

  // The live list of operations; the registration callback appends to it (main queue only).
  Operations& operations() {
    ZENTAVO_DCHECK_ON_MAIN_QUEUE(dispatchers_.main());
    return operations_;
  }
  // The task context: every task of the manager runs on dispatchers().main().
  virtual const Dispatchers& dispatchers() const { return dispatchers_; }

  // The logging switch that a start brings along, with the lines it wrote before it (see
  // KeptLines).
  struct StartLogging {
    bool enable = false;
    KeptLines kept;
    // The switch that the facade's logging channel already carried, an earlier start's, if any:
    // a manager subscribing to the channel receives it before the start's own, so a start
    // switching on after one that had switched on warns that its logger is already enabled.
    std::optional<bool> carried = std::nullopt;
  };

  // Writes the start message, stops `replaces` (the manager this start takes over from, if any;
  // its writers, still installed, print the message), subscribes to the facade's four channels,
  // reads the device to register and starts the registration task; returns once `replaces` has
  // stopped. With `logging`, the start's logging switch takes effect here, after that stop and
  // before anything of the start can log: switched on, the kept lines are written after the
  // switch's own warnings; switched off, they are dropped. The values of the logging channel
  // then change nothing for this manager: the channel carries the same start's switch, or an
  // earlier start's.
  void initialize(DovraSdk& dovraSdk, RegistrationCallback onRegister,
                  std::optional<StartLogging> logging = std::nullopt,
                  std::shared_ptr<BaseDovraSdkManager> replaces = nullptr);

  // Starts a pass with `triggeredBy`, or reports why none runs. Main queue only.
  void detectAll(TriggeredBy triggeredBy);

  // Stops the manager for good (see above); also before initialize(), which then starts nothing.
  // It waits for no task, pass or transfer in flight, but for an effect of the start that is
  // under way: a switch of its logging, or a store of its container (the device identifier's
  // save, the token's), which may wait on its store's lock (5 s at most). Once it has returned,
  // none of them runs. Any thread; idempotent.
  void stop();
  bool isStopped() const noexcept { return stopGate_.isStopped(); }

  // Main queue only.
  bool hasObservers() const {
    ZENTAVO_DCHECK_ON_MAIN_QUEUE(dispatchers_.main());
    return observer_ != nullptr;
  }

  // Reads the period of the periodic loop from the first check's application configuration.
  static int64_t choosePeriod(const std::vector<CheckWithConfigurations>& checks);

 private:
  void setCollectors();
  // Starts a task that hands every value of `channel` to `handle` until the manager stops.
  template <class T, class Handler>
  void collect(BroadcastChannel<T>& channel, const char* name, Handler handle);
  void endTasks();
  void logging(bool enable);
  void switchLoggingAtStart(StartLogging logging);
  void setNewUserId(std::string id);
  void reportNotInitialized();

  asio::awaitable<void> requestIDWorker(RegisterHardwareParameters params,
                                        RegistrationCallback callback);
  asio::awaitable<void> scheduleRepeatedly(int64_t intervalMillis);
  // One period of the loop when its timer cannot be had (no descriptor, no memory): a worker
  // waits it out, or until the manager stops.
  asio::awaitable<void> waitWithoutTimer(std::chrono::milliseconds wait);
  void periodicTick(int64_t intervalMillis);
  asio::awaitable<void> pass(TriggeredBy triggeredBy);
  asio::awaitable<std::vector<CheckResult>> invokeAll(Operations operations,
                                                      TriggeredBy triggeredBy);

  SetOnce<std::shared_ptr<BaseServiceProvider>> sharedProvider_{"sharedProvider"};
  Operations operations_;
  Dispatchers dispatchers_;
  SetOnce<DovraSdk*> dovraSdk_{"dovraSdk"};
  int64_t lastDetectMillis_ = -1;
  std::shared_ptr<FraudulentCheckObserver> observer_;
  // Guarded by stopGate_'s lock, which each switch holds.
  LoggingSwitch loggingSwitch_;
  // Guarded by stopGate_'s lock: the switch came with initialize(), not through the channel.
  bool switchedAtStart_ = false;
  bool initFailed_ = false;
  // A PERIODIC pass has been started and has not ended: the periodic loop starts no other.
  bool periodicPassInFlight_ = false;
  StopGate stopGate_;
  // Main queue only: what stop() cancels, the live channel subscriptions and the periodic wait.
  std::vector<std::function<void()>> subscriptionCancels_;
  // Shared with the loop's completion, so that it outlives the loop however the two end.
  std::shared_ptr<asio::cancellation_signal> periodicCancel_ =
      std::make_shared<asio::cancellation_signal>();
};

}  // namespace zentavo::core
