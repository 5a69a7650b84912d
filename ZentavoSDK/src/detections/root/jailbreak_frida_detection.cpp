#include "detections/root/jailbreak_frida_detection.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zentavo::sdk {
namespace {

class SocketHandle {
 public:
  explicit SocketHandle(int fd) : fd_(fd) {}
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;
  ~SocketHandle() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Waits until the pending connect on `fd` ends or `bound` passes; true when it was accepted.
bool awaitConnect(int fd, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() < 0)
      return false;
    pollfd entry{fd, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return false;
    int error = 0;
    socklen_t length = sizeof(error);
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
}

// One IPv4 TCP connect to address:port; true when something accepted it. A socket that cannot be
// made, an address that does not parse, a refusal and a connect that outlasts `bound` all count
// as no server.
bool acceptsConnection(std::string_view address, std::uint16_t port,
                       std::chrono::milliseconds bound) {
  const SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.get() < 0)
    return false;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  const std::string text(address);
  if (::inet_pton(AF_INET, text.c_str(), &peer.sin_addr) != 1)
    return false;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) == 0)
    return true;
  // An interrupted connect goes on in the background, like one in progress.
  if (errno != EINPROGRESS && errno != EINTR)
    return false;
  return awaitConnect(socket.get(), bound);
}

}  // namespace

JailbreakFridaDetection::JailbreakFridaDetection(core::Configurations configurations)
    : JailbreakFridaDetection(std::move(configurations), PORT) {}

JailbreakFridaDetection::JailbreakFridaDetection(core::Configurations configurations,
                                                 std::uint16_t port)
    : port_(port) {
  setConfigurations(std::move(configurations));
}

std::unique_ptr<JailbreakFridaDetection> JailbreakFridaDetection::createForTesting(
    core::Configurations configurations, std::uint16_t port) {
  return std::unique_ptr<JailbreakFridaDetection>(
      new JailbreakFridaDetection(std::move(configurations), port));
}

void JailbreakFridaDetection::detect(core::TriggeredBy triggeredBy, Completion completion) {
  const bool serverFound = acceptsConnection(ADDRESS, port_, CONNECT_BOUND);
  completion(core::CheckResult(!serverFound, type(), std::nullopt, 0, triggeredBy));
}

}  // namespace zentavo::sdk
