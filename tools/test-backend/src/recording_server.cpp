/*
 * Extends httplib's server so a handler can read its request's raw head and can reset or
 * hand-answer its connection. Each connection runs process_and_close_socket on one worker thread,
 * reading through a RecordingStream that copies every byte it hands out; once httplib has read a
 * head, the setup callback parses that copy into the thread-local head currentHead() returns. A
 * handler's resetCurrentConnection() or answerCurrentRequestRaw() sets thread-local state that
 * makes write() swallow httplib's answer and the connection loop reset or send raw bytes. One
 * mutex and condition variable guard the open-connection count and the workers flag.
 */
#include "recording_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

namespace zentavo::testbackend {
namespace {

// Thread-local because a worker serves one connection at a time, so a handler sees its own
// request's head; replaced for each request.
thread_local RawHead tCurrentHead;
// Set by a handler that wants its connection reset; read by the stream and the connection loop
// that run on the same thread.
thread_local bool tResetRequested = false;
// Set by a handler that answers with raw bytes of its own; the server's answer is swallowed.
thread_local std::optional<std::string> tRawAnswer;

// True only when poll reports an event; an error or hang-up counts too, leaving it to recv or
// send. Timeout gives false; EINTR retries.
bool waitFor(int fd, short events, int timeoutMs) {
  pollfd pfd{fd, events, 0};
  for (;;) {
    int n = ::poll(&pfd, 1, timeoutMs);
    if (n < 0 && errno == EINTR)
      continue;
    return n > 0;
  }
}

// Other address families leave port unchanged and ip empty.
void describePeer(const sockaddr_storage& addr, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  ip = text;
}

// A socket stream that remembers every byte it hands to the server since startRecording().
// httplib reads the request line and headers byte by byte, so when the request is set up the
// record holds exactly the head.
class RecordingStream final : public httplib::Stream {
 public:
  RecordingStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
      : sock_(sock), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

  void startRecording() { recorded_.clear(); }
  const std::string& recorded() const { return recorded_; }

  bool is_readable() const override {
    // Buffered bytes count as readable without polling, since poll cannot see them.
    return offset_ < buffer_.size() || waitFor(sock_, POLLIN, readTimeoutMs_);
  }
  bool is_writable() const override { return waitFor(sock_, POLLOUT, writeTimeoutMs_); }

  // Refills only when the buffer is drained and records exactly what it returns. Timeout gives -1;
  // a closed peer gives 0.
  ssize_t read(char* ptr, size_t size) override {
    if (offset_ >= buffer_.size()) {
      if (!waitFor(sock_, POLLIN, readTimeoutMs_))
        return -1;
      buffer_.resize(kBufferSize);
      ssize_t n;
      do {
        n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) {
        buffer_.clear();
        offset_ = 0;
        return n;
      }
      buffer_.resize(static_cast<size_t>(n));
      offset_ = 0;
    }
    // When httplib asks for one byte at a time, each call hands out one, so bytes received but not
    // yet consumed, such as a body, stay out of the record.
    size_t n = std::min(size, buffer_.size() - offset_);
    std::memcpy(ptr, buffer_.data() + offset_, n);
    recorded_.append(ptr, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (tResetRequested || tRawAnswer)
      return static_cast<ssize_t>(size);  // swallowed: the connection is reset or answered raw
    if (!is_writable())
      return -1;
    ssize_t n;
    do {
      // MSG_NOSIGNAL turns a closed peer into a -1 instead of SIGPIPE.
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      describePeer(addr, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      describePeer(addr, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  static constexpr size_t kBufferSize = 4096;
  socket_t sock_;
  int readTimeoutMs_;
  int writeTimeoutMs_;
  std::string buffer_;
  size_t offset_ = 0;
  std::string recorded_;
};

std::string trim(std::string_view s) {
  auto begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos)
    return {};
  auto end = s.find_last_not_of(" \t");
  return std::string(s.substr(begin, end - begin + 1));
}

}  // namespace

RawHead parseRawHead(const std::string& raw) {
  RawHead head;
  size_t pos = 0;
  bool first = true;
  while (pos < raw.size()) {
    size_t end = raw.find("\r\n", pos);
    if (end == std::string::npos)
      end = raw.size();
    std::string_view line(raw.data() + pos, end - pos);
    // When no CRLF is left, pos passes the end and the loop stops.
    pos = end + 2;
    if (first) {
      first = false;
      auto sp1 = line.find(' ');
      auto sp2 = line.rfind(' ');
      // Needs two distinct spaces: "GET /a b HTTP/1.1" gives target "/a b"; with fewer, method and
      // target stay empty.
      if (sp1 != std::string_view::npos && sp2 > sp1) {
        head.method = std::string(line.substr(0, sp1));
        head.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
      }
      continue;
    }
    if (line.empty())
      break;
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
      continue;
    // The name is kept untrimmed and as written; only the value is trimmed.
    head.headers.emplace_back(std::string(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return head;
}

RecordingServer::RecordingServer() {
  // Enough workers for every connection a concurrent test opens: each keep-alive connection
  // holds one worker while it is open.
  new_task_queue = [this] {
    // A fixed 64 workers; the flag records that httplib has asked for its queue.
    auto* pool = new httplib::ThreadPool(64);
    {
      std::lock_guard lock(connectionsMutex_);
      workersStarted_ = true;
    }
    connectionsClosed_.notify_all();
    return pool;
  };
}

// Waits without a time-out for the task queue to be made.
void RecordingServer::awaitWorkers() const {
  std::unique_lock lock(connectionsMutex_);
  connectionsClosed_.wait(lock, [&] { return workersStarted_; });
}

const RawHead& RecordingServer::currentHead() {
  return tCurrentHead;
}

void RecordingServer::resetCurrentConnection() {
  tResetRequested = true;
}

void RecordingServer::answerCurrentRequestRaw(std::string bytes) {
  tRawAnswer = std::move(bytes);
}

namespace {

// Loops over partial sends and gives up silently on an error or zero.
void sendAll(socket_t sock, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

bool RecordingServer::waitUntilNoConnections(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(connectionsMutex_);
  return connectionsClosed_.wait_for(lock, timeout, [this] { return openConnections_ == 0; });
}

// exchange lets only one caller close the listening socket, even if halt runs twice.
void RecordingServer::halt() {
  stopping_ = true;
  socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
  if (sock != INVALID_SOCKET) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
  }
}

// Polls in 50 ms steps so halt() ends the wait promptly instead of after the keep-alive time-out;
// false at the deadline or when stopping.
bool RecordingServer::waitForNextRequest(socket_t sock) const {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
  while (svr_sock_ != INVALID_SOCKET && !stopping_) {
    if (waitFor(sock, POLLIN, 50))
      return true;
    if (Clock::now() >= deadline)
      return false;
  }
  return false;
}

bool RecordingServer::process_and_close_socket(socket_t sock) {
  {
    std::lock_guard lock(connectionsMutex_);
    ++openConnections_;
  }
  // Workers are reused, so state from an earlier connection must not leak into this one.
  tResetRequested = false;
  tRawAnswer.reset();
  // 5 s and 500000 us give 5500 ms.
  auto toMs = [](time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); };
  RecordingStream stream(sock, toMs(read_timeout_sec_, read_timeout_usec_),
                         toMs(write_timeout_sec_, write_timeout_usec_));
  bool ok = false;
  for (size_t left = keep_alive_max_count_; left > 0 && waitForNextRequest(sock); --left) {
    bool closed = false;
    stream.startRecording();
    // Passing true on the last allowed request or while stopping makes httplib close the
    // connection after answering.
    ok = process_request(stream, left == 1 || stopping_, closed, [&stream](httplib::Request&) {
      tCurrentHead = parseRawHead(stream.recorded());
    });
    // httplib's own answer was swallowed; the raw bytes end the connection.
    if (tRawAnswer) {
      sendAll(sock, *tRawAnswer);
      tRawAnswer.reset();
      break;
    }
    if (!ok || closed || tResetRequested)
      break;
  }
  if (tResetRequested) {
    // A zero linger time makes close() send an RST instead of a FIN.
    linger immediate{1, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    tResetRequested = false;
  } else {
    ::shutdown(sock, SHUT_RDWR);
  }
  ::close(sock);
  {
    std::lock_guard lock(connectionsMutex_);
    --openConnections_;
  }
  // Wakes waitUntilNoConnections after each close.
  connectionsClosed_.notify_all();
  return ok;
}

}  // namespace zentavo::testbackend
