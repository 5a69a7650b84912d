#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "tests/detections/run_detection.hpp"
#include "zentavo/ZentavoSDK/detections/root/jailbreak_frida_detection.hpp"

namespace zentavo::sdk {
namespace {

using core::CheckType;
using core::TriggeredBy;
using sdk::testing::expectedResult;
using sdk::testing::runDetection;

// A TCP socket bound to 127.0.0.1 on a free port; listening or not.
class LocalSocket {
 public:
  explicit LocalSocket(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
          (!listening || ::listen(fd_, 4) == 0) &&
          ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    port_ = ntohs(address.sin_port);
  }
  LocalSocket(const LocalSocket&) = delete;
  LocalSocket& operator=(const LocalSocket&) = delete;
  ~LocalSocket() {
    if (fd_ >= 0)
      ::close(fd_);
  }

  bool ok() const { return ok_; }
  std::uint16_t port() const { return port_; }

 private:
  int fd_;
  bool ok_ = false;
  std::uint16_t port_ = 0;
};

TEST(JailbreakFridaDetectionTest, StatusIsFalseOnlyWhenSomethingAcceptsOnThePort) {
  struct Case {
    const char* name;
    bool listening;
    bool status;
  };
  const Case cases[] = {
      {"a server listens", true, false},
      {"the port refuses", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A bound socket that does not listen keeps the port from other users and refuses connects.
    LocalSocket socket(c.listening);
    ASSERT_TRUE(socket.ok());
    const auto detection = JailbreakFridaDetection::createForTesting({}, socket.port());
    EXPECT_EQ(runDetection(*detection, TriggeredBy::INIT),
              expectedResult(c.status, CheckType::JAILBREAK_FRIDA_DETECTION, TriggeredBy::INIT));
  }
}

}  // namespace
}  // namespace zentavo::sdk
