#include "zentavo/shared/core/base_dovra_sdk_manager.hpp"

#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/common/runtime/completion.hpp"
#include "zentavo/shared/common/runtime/tasks.hpp"
#include "zentavo/shared/common/util/enum_names.hpp"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <charconv>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace zentavo::core {
namespace {

// A signed 64-bit decimal integer: an optional "+" or "-", then decimal digits, nothing else.
std::optional<int64_t> parseSignedDecimal(const std::string& text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.front() == '+' || digits.front() == '-')
    return std::nullopt;
  // Parse with the sign attached so that the most negative value stays in range.
  std::string signedDigits = (negative ? "-" : "") + std::string(digits);
  int64_t value = 0;
  const char* end = signedDigits.data() + signedDigits.size();
  auto [ptr, ec] = std::from_chars(signedDigits.data(), end, value);
  if (ec != std::errc() || ptr != end)
    return std::nullopt;
  return value;
}

}  // namespace

BaseDovraSdkManager::BaseDovraSdkManager(Dispatchers dispatchers)
    : dispatchers_(std::move(dispatchers)),
      loggingSwitch_([this] { return sharedProvider()->logger(); }) {}

void BaseDovraSdkManager::initialize(DovraSdk& dovraSdk, RegistrationCallback onRegister,
                                     std::optional<StartLogging> logging,
                                     std::shared_ptr<BaseDovraSdkManager> replaces) {
  Log::debug("Dovra SDK init");
  if (replaces)
    replaces->stop();
  dovraSdk_.set(&dovraSdk);
  if (logging)
    switchLoggingAtStart(std::move(*logging));
  setCollectors();
  RegisterHardwareParameters params{sharedProvider()->deviceInfoProvider()->device()};
  launch(dispatchers_.main(), "registration",
         [self = shared_from_this(), params = std::move(params),
          onRegister = std::move(onRegister)]() -> asio::awaitable<void> {
           if (!self->isStopped())
             co_await self->requestIDWorker(params, onRegister);
         });
}

template <class T, class Handler>
void BaseDovraSdkManager::collect(BroadcastChannel<T>& channel, const char* name, Handler handle) {
  launch(dispatchers_.main(), name,
         [self = shared_from_this(), &channel, handle]() -> asio::awaitable<void> {
           if (self->isStopped())
             co_return;
           // Held here and by the cancel that stop() calls, which ends the wait below for good.
           auto subscription =
               std::make_shared<typename BroadcastChannel<T>::Subscription>(channel.subscribe());
           self->subscriptionCancels_.push_back([subscription] { subscription->cancel(); });
           for (;;) {
             // The value waited for, then every value that has arrived meanwhile, in this same
             // turn of the main queue: what the host sent on this channel before a command on
             // another one is handled before anything that command starts here.
             for (std::optional<T> value = co_await subscription->receive(); value;
                  value = subscription->tryReceive()) {
               if (self->isStopped())
                 co_return;
               handle(*self, std::move(*value));
             }
           }
         });
}

void BaseDovraSdkManager::setCollectors() {
  DovraSdk& facade = *dovraSdk_.get();
  collect(facade.loggingChannel(), "logging subscription",
          [](BaseDovraSdkManager& self, bool enable) { self.logging(enable); });
  collect(facade.subscriptionChannel(), "subscription subscription",
          [](BaseDovraSdkManager& self, std::shared_ptr<FraudulentCheckObserver> observer) {
            self.observer_ = std::move(observer);
          });
  collect(facade.checkChannel(), "check subscription",
          [](BaseDovraSdkManager& self, std::shared_ptr<FraudulentCheckObserver> observer) {
            self.observer_ = std::move(observer);
            self.detectAll(TriggeredBy::USER);
          });
  collect(facade.userIdChannel(), "user id subscription",
          [](BaseDovraSdkManager& self, std::string id) { self.setNewUserId(std::move(id)); });
}

void BaseDovraSdkManager::stop() {
  // The switch-off is part of the stop, on the stopping thread: once stop() returns, no writer
  // that this manager installed is left (they hold its container), and a later start's switch
  // comes after it.
  const bool first = stopGate_.stop([this] {
    if (loggingSwitch_.loggerEnabled())
      loggingSwitch_.apply(false);
  });
  if (!first)
    return;
  // The container's exchanges under way, and what it would still store, such as a registration's
  // identifier on its way.
  if (sharedProvider_.isSet())
    sharedProvider()->stop();
  asio::post(dispatchers_.main(), [self = shared_from_this()] { self->endTasks(); });
}

void BaseDovraSdkManager::endTasks() {
  for (auto& cancel : std::exchange(subscriptionCancels_, {}))
    cancel();
  periodicCancel_->emit(asio::cancellation_type::terminal);
}

void BaseDovraSdkManager::logging(bool enable) {
  stopGate_.runIfWanted([&] {
    if (!switchedAtStart_)
      loggingSwitch_.apply(enable);
  });
}

void BaseDovraSdkManager::switchLoggingAtStart(StartLogging logging) {
  stopGate_.runIfWanted([&] {
    switchedAtStart_ = true;
    // The carried value as the channel would replay it, then the start's own. A carried switch-on
    // that the start's own switch-off would undo at once is left out: a start with logging off
    // writes nothing.
    if (logging.enable && logging.carried.value_or(false))
      loggingSwitch_.apply(true);
    loggingSwitch_.apply(logging.enable);
    if (logging.enable)
      logging.kept.writeAll();
  });
}

void BaseDovraSdkManager::setNewUserId(std::string id) {
  // Stored at once, on the main queue, as the identifier is taken from the channel (storing a text
  // in memory never blocks): identifiers are stored in the order the host set them, none waits on
  // the worker pool behind a later one, and since the facade offers values in the order of the
  // calls and the subscription takes every value that has arrived in one turn, a pass that a
  // check asked for after an identifier starts finds it stored.
  SetUserIdParams params{std::move(id)};
  auto ignored = sharedProvider()->setUserIdUseCase()->invokeInPlace(params);
  (void)ignored;
}

asio::awaitable<void> BaseDovraSdkManager::requestIDWorker(RegisterHardwareParameters params,
                                                           RegistrationCallback callback) {
  // Runs only while this start is the one wanted: a start replaced before a worker takes up its
  // registration sends nothing (this task holds the manager until then).
  auto registered = co_await sharedProvider()->registerHardwareUseCase()->invoke(
      std::move(params), [this] { return !isStopped(); });
  if (isStopped())
    co_return;  // a later start has taken over: its registration serves the host
  if (!registered.has_value()) {
    initFailed_ = true;
    // The start ends here: say why, so that a host that never gets a verdict can tell.
    Log::error("Registration failed: [" + registered.error().toString() + "]");
    // A host that asked for a check before the registration ended would otherwise never hear.
    if (observer_)
      reportNotInitialized();
    co_return;
  }
  const auto& checks = *registered;
  Log::info("Received [" + std::to_string(checks.size()) + "] from server!");
  callback(checks);
  const int64_t period = choosePeriod(checks);
  Log::debug("Using periodic interval of " + std::to_string(period) + " ms for checks");
  // Started with the cancellation that stop() emits, which ends the loop's wait at once.
  asio::post(dispatchers_.main(), [self = shared_from_this(), period] {
    if (self->isStopped())
      return;
    asio::co_spawn(
        self->dispatchers_.main(),
        [self, period]() -> asio::awaitable<void> { co_await self->scheduleRepeatedly(period); },
        asio::bind_cancellation_slot(self->periodicCancel_->slot(),
                                     [signal = self->periodicCancel_](std::exception_ptr failure) {
                                       if (failure)
                                         reportTaskFailure("periodic loop", failure);
                                     }));
  });
}

int64_t BaseDovraSdkManager::choosePeriod(const std::vector<CheckWithConfigurations>& checks) {
  if (checks.empty())
    return kDefaultPeriodMillis;
  const auto& appConfigurations = checks.front().appConfigurations();
  auto entry = appConfigurations.find(kPeriodKey);
  if (entry == appConfigurations.end())
    return kDefaultPeriodMillis;
  auto parsed = parseSignedDecimal(entry->second);
  if (!parsed)
    return kDefaultPeriodMillis;
  if (*parsed <= 0) {
    // A period of zero or less would never let the loop wait.
    Log::warning("Periodic interval of " + std::to_string(*parsed) + " ms is not positive, using " +
                 std::to_string(kDefaultPeriodMillis) + " ms");
    return kDefaultPeriodMillis;
  }
  return *parsed;
}

asio::awaitable<void> BaseDovraSdkManager::scheduleRepeatedly(int64_t intervalMillis) {
  const auto wait = std::min(std::chrono::milliseconds(intervalMillis), kLongestWait);
  const std::string retry = "; trying again in " + std::to_string(wait.count()) + " ms";
  // What the process cannot give for one period (a descriptor for the timer, memory for a pass)
  // costs that period only: the loop says why and goes on.
  while (!isStopped()) {
    std::optional<std::string> waitFailure;
    try {
      co_await dispatchers_.clock().sleepFor(wait);
    } catch (const std::system_error& e) {
      waitFailure = e.code().message();
    } catch (const std::bad_alloc&) {
      waitFailure = "out of memory";
    }
    if (isStopped())
      co_return;  // the wait was cancelled by stop()
    if (waitFailure) {
      Log::error("Periodic checks cannot wait for their next period: " + *waitFailure + retry);
      co_await waitWithoutTimer(wait);
      if (isStopped())
        co_return;
    }
    try {
      if (sharedProvider()->foregroundObserver()->inForeground())
        periodicTick(intervalMillis);
    } catch (const std::exception& e) {
      Log::error(std::string("Periodic check cannot start: ") + e.what() + retry);
    }
  }
}

asio::awaitable<void> BaseDovraSdkManager::waitWithoutTimer(std::chrono::milliseconds wait) {
  auto waitOnWorker = [self = shared_from_this(), wait] {
    self->stopGate_.waitUntilStopped(wait);
    return 0;
  };
  co_await runOn(dispatchers_.workers(), std::move(waitOnWorker));
}

void BaseDovraSdkManager::periodicTick(int64_t intervalMillis) {
  if (periodicPassInFlight_) {
    // Passes that take longer than the period would otherwise pile up behind the worker pool.
    Log::debug("Periodic tick skipped: the previous periodic pass has not finished");
    return;
  }
  const int64_t now = dispatchers_.clock().wallMillis();
  if (now - lastDetectMillis_ >= intervalMillis - kPeriodicGapSlackMillis) {
    detectAll(TriggeredBy::PERIODIC);
  }
}

void BaseDovraSdkManager::reportNotInitialized() {
  launch(dispatchers_.main(), "not initialized report",
         [self = shared_from_this()]() -> asio::awaitable<void> {
           if (self->observer_ && !self->isStopped())
             self->observer_->onError(Failure::NotInitialized());
           co_return;
         });
}

void BaseDovraSdkManager::detectAll(TriggeredBy triggeredBy) {
  ZENTAVO_DCHECK_ON_MAIN_QUEUE(dispatchers_.main());
  if (isStopped())
    return;
  if (initFailed_) {
    Log::error("SDK is not initialized! Need to restart the application");
    reportNotInitialized();
    return;
  }
  Log::debug("Total available checks: [" + std::to_string(operations_.size()) + "]");
  Log::info("Detect-all triggered by [" + std::string(toString(triggeredBy)) + "]");
  if (operations_.empty()) {
    Log::warning(
        "No available checks! Either SDK is not initialized yet or server's check list is empty");
    return;
  }
  const bool periodic = triggeredBy == TriggeredBy::PERIODIC;
  // Set only once the pass is on its way, so that a pass that cannot start blocks no later one.
  launch(dispatchers_.main(), "pass",
         [self = shared_from_this(), triggeredBy, periodic]() -> asio::awaitable<void> {
           // Cleared however the pass ends: finished, failed, or dropped with the main queue.
           struct PeriodicPassEnd {
             BaseDovraSdkManager* manager;
             ~PeriodicPassEnd() {
               if (manager)
                 manager->periodicPassInFlight_ = false;
             }
           } end{periodic ? self.get() : nullptr};
           co_await self->pass(triggeredBy);
         });
  if (periodic)
    periodicPassInFlight_ = true;
}

asio::awaitable<void> BaseDovraSdkManager::pass(TriggeredBy triggeredBy) {
  if (isStopped())
    co_return;  // stopped since detectAll() started it
  Log::debug(std::string("Action Interface - Observer: ") + (observer_ ? "true" : "false"));
  Clock& clock = dispatchers_.clock();
  const auto mark = clock.monotonicNow();
  lastDetectMillis_ = clock.wallMillis();

  std::vector<CheckResult> results = co_await invokeAll(operations_, triggeredBy);
  Log::info("Checks invoked: [" + std::to_string(results.size()) + "]");
  if (isStopped())
    co_return;  // stopped meanwhile: nothing more goes to the back end or the host
  const bool isForeground = sharedProvider()->foregroundObserver()->inForeground();

  SendChecksForActionParameters params{std::move(results), isForeground};
  // Like the registration, a send that no worker has taken up by the stop is not made.
  auto sent = co_await sharedProvider()->sendChecksForActionUseCase()->invoke(
      std::move(params), [this] { return !isStopped(); });
  if (isStopped())
    co_return;
  if (sent.has_value()) {
    const auto& [action, ticket] = *sent;
    Log::info("Action received [" + std::string(toString(action)) + "]");
    if (observer_)
      observer_->onSuccess(action, ticket);
  } else {
    Log::warning("Error: [" + sent.error().toString() + "]");
    if (observer_)
      observer_->onError(sent.error().toPublicFailure());
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.monotonicNow() - mark);
  Log::debug("Detect-all finished (" + std::to_string(elapsed.count()) + "ms)");
}

asio::awaitable<std::vector<CheckResult>> BaseDovraSdkManager::invokeAll(Operations operations,
                                                                         TriggeredBy triggeredBy) {
  // Every operation runs as a child task of its own, all started before the pass waits; the
  // results keep the order of the operations.
  std::vector<std::optional<CheckResult>> slots(operations.size());
  size_t remaining = operations.size();
  co_await awaitCompletion<std::monostate>(
      dispatchers_.main(), [&](Completion<std::monostate> allDone) {
        for (size_t i = 0; i < operations.size(); ++i) {
          auto operation = operations[i];
          launch(dispatchers_.main(), "detection",
                 [&slots, &remaining, allDone, i, operation, triggeredBy,
                  self = shared_from_this()]() -> asio::awaitable<void> {
                   std::optional<CheckResult> result;
                   try {
                     result = co_await operation->invoke(triggeredBy, self->dispatchers_);
                   } catch (const std::exception& e) {
                     // invoke() itself never fails; should it, the pass still gets a result.
                     result = CheckResult(false, operation->type(), std::string(e.what()), 0,
                                          triggeredBy);
                   }
                   slots[i] = std::move(result);
                   if (--remaining == 0)
                     allDone(std::monostate{});
                 });
        }
      });
  std::vector<CheckResult> results;
  results.reserve(slots.size());
  for (auto& slot : slots)
    results.push_back(std::move(*slot));
  co_return results;
}

}  // namespace zentavo::core
