#pragma once

// DovraSDK: the SDK's entry point, one instance per process (sharedDovraSDK()).
//
// initialize() starts the SDK: it collects the device's facts, stands up the back-end client and
// registers the device in the background. check() asks for a verdict: its completion is called
// later, on the SDK's main queue, with an Action or an SDKError, and again with the verdict of
// every later pass (periodic ones included) until the next check() replaces it. setUserId() tells
// the SDK who uses the application, also before initialize().
//
// Every call may be made from any thread and returns without waiting for the back end. Calls made
// one after another from one thread take effect in that order: a check() after setUserId() sends
// that identifier, and of checks asked for in a row the last one's completion is the one that
// receives the verdicts. The main queue must run for completions to arrive: on a thread of the
// host (runMainQueue(), runMainQueueFor()) or on one the SDK starts (startMainThread()); see
// host.hpp.

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "zentavo/ZentavoSDK/action.hpp"
#include "zentavo/ZentavoSDK/export.hpp"
#include "zentavo/ZentavoSDK/sdk_error.hpp"
#include "zentavo/base/result.hpp"

namespace zentavo::sdk {

// Options of initialize(). Only "debugLoggingEnabled" is read, and only when it holds a bool.
// With it true, the SDK's log lines go to standard output from within initialize() on (the
// WARNING and ERROR lines of what the start repaired while it collected the device's facts come
// first), so that everything the start writes shows, also the ERROR of a call made right after
// initialize() returns. A start's message "Dovra SDK init" goes out through the writers of the
// start it replaces, so it shows only when that start had debug logging on (a first start's never
// does); a start that switches it on after one that had it on also warns "Dovra SDK logger is
// already enabled!".
using Params = std::map<std::string, std::any>;

using CheckOutcome = Result<Action, SDKError>;
using CheckCompletion = std::function<void(CheckOutcome)>;

// What initialize() did. Callers may ignore it.
struct InitializeStatus {
  // False when the SDK refused to start or could not build its parts, among them its threads (the
  // process is at its thread limit); the SDK then keeps what an earlier initialize() started, if
  // anything, and a later initialize() tries again. It refuses an empty base URL or API key, and a
  // base URL or (non-empty) token URL that cannot work: one whose scheme is not http or https, one
  // holding a NUL or another control character, or one that libcurl's URL parser refuses. A URL
  // without a scheme gets the one libcurl guesses (http for "127.0.0.1:8080").
  bool started = true;
  // Why it did not start, e.g. "BaseUrl must be provided", "AuthTokenUrl must use http or https
  // (it uses ftp)" or "cannot start the SDK's threads: Resource temporarily unavailable"; it never
  // repeats a URL. Empty when it started.
  std::string message;
};

class DovraSDK {
 public:
  // The one instance, made on first use from any thread.
  ZENTAVO_SDK_API static DovraSDK& sharedDovraSDK();

  // Starts the SDK with the back end at `apiBaseUrl`, the API key and the OAuth2 client
  // credentials (token endpoint, client id, client secret). Blocks the calling thread while it
  // collects the device's facts. A second call replaces the running SDK: the earlier one stops
  // (its passes still in flight deliver nothing, its registration still in flight stores
  // nothing, and it gives back its connections, database and tasks once they end) and verdicts
  // come from the latest start only; the latest check()
  // completion, the user id and the debug-logging switch carry over. It waits, bounded by the
  // 5 s time-out of the database's and the key store's locks, for a save of the replaced start that
  // is under way (its device identifier, its token) to end; check(), setUserId() and the host
  // calls never wait for it. Calls from several threads at once leave the last one to take over
  // running, each start with the debug-logging switch that its own call passed (or the one
  // carried over, when it passed none). Never throws.
  ZENTAVO_SDK_API InitializeStatus initialize(const std::string& apiBaseUrl,
                                              const std::string& apiKey,
                                              const std::string& authTokenUrl,
                                              const std::string& clientId,
                                              const std::string& clientSecret,
                                              const std::optional<Params>& params = std::nullopt);

  // Asks for a verdict; returns at once, also while an initialize() replaces a start. Before any
  // initialize() the completion is called at once, on the calling thread, with
  // SDKError::notInitialized. An empty completion is ignored.
  ZENTAVO_SDK_API void check(CheckCompletion checkCompletion);

  // The longest user identifier setUserId() takes, in bytes (4 KiB): ample for any real
  // identifier, and small enough to travel as a request header that back ends accept.
  static constexpr std::size_t kMaxUserIdBytes = 4096;

  // Sets the host's identifier of the application's user, sent with later requests. An
  // identifier longer than kMaxUserIdBytes, or holding a control character (below U+0020 other
  // than a tab, or U+007F), is refused with an ERROR line that gives the limit and the length (or
  // the reason) but never the identifier: no identifier is sent until a valid one is set.
  ZENTAVO_SDK_API void setUserId(const std::string& userId);

  DovraSDK(const DovraSDK&) = delete;
  DovraSDK& operator=(const DovraSDK&) = delete;

 private:
  DovraSDK();
  ~DovraSDK() = default;
};

}  // namespace zentavo::sdk
