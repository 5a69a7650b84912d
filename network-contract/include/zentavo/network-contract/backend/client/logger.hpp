#pragma once

// Logger: where the back-end client writes its lines (the HTTP exchange logging of both clients
// and the two token-refresh messages). The client never prints by itself; whoever builds the
// client hands in a Logger and decides what becomes of the lines.
//
// Ownership: shared by the builder and every service it builds (std::shared_ptr<Logger>).
// Threads: log() is called from the worker threads that run the HTTP exchanges, several at once;
// implementations must be safe to call from any thread concurrently.

#include <string>

namespace zentavo::client {

class Logger {
 public:
  virtual ~Logger() = default;

  // Takes one message; the message carries no line end of its own.
  virtual void log(const std::string& message) = 0;

  // Whether a message handed to log() now would be printed. The client asks before it builds a
  // line that costs (an exchange with its masked body), and builds none while the answer is no.
  // The answer may change at any time; it must be cheap and safe to ask from any thread.
  virtual bool isLoggable() const noexcept { return true; }

  // Hands the message that `makeMessage` builds to log(), building it only when isLoggable().
  template <class MakeMessage>
  void logIfLoggable(const MakeMessage& makeMessage) {
    if (isLoggable())
      log(makeMessage());
  }
};

}  // namespace zentavo::client
