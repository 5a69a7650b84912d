#pragma once

// RecordingServer: an httplib server that also keeps, for the request being handled, the raw
// request line and header lines as they arrived, so that header order and duplicate headers are
// visible (httplib's own header map sorts them by name). Handlers read them with currentHead()
// on the thread that runs them.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <httplib.h>

namespace zentavo::testbackend {

struct RawHead {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
};

class RecordingServer : public httplib::Server {
 public:
  RecordingServer();

  // The head of the request whose handler runs on the calling thread.
  static const RawHead& currentHead();

  // Called from a handler: nothing of its answer is sent, and the connection is reset (closed
  // with an RST) once the handler returns.
  static void resetCurrentConnection();

  // Called from a handler: nothing of its answer is sent; `bytes` go on the wire instead, once
  // the handler returns, and the connection is then closed.
  static void answerCurrentRequestRaw(std::string bytes);

  // Whether halt() was called: content providers that would write forever stop then.
  bool halted() const { return stopping_; }

  // Waits until the accept loop has started its worker threads (it does so first of all).
  void awaitWorkers() const;

  // Waits until no connection is open, both sides closed; false when `timeout` runs out first.
  bool waitUntilNoConnections(std::chrono::milliseconds timeout) const;

  // Closes the listening socket and asks idle keep-alive connections to close. Unlike stop(),
  // it also works before the accept loop has started (it then ends at once).
  void halt();

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool waitForNextRequest(socket_t sock) const;

  std::atomic<bool> stopping_{false};

  mutable std::mutex connectionsMutex_;  // guards openConnections_ and workersStarted_
  mutable std::condition_variable connectionsClosed_;  // also told when the workers have started
  std::size_t openConnections_ = 0;
  bool workersStarted_ = false;
};

// Parses a request line and header lines up to the first empty line.
RawHead parseRawHead(const std::string& raw);

}  // namespace zentavo::testbackend
