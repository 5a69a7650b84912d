#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "detections/root/jailbreak_frida_detection.hpp"
#include "tests/detections/run_detection.hpp"

namespace zentavo::sdk {
namespace {

using core::CheckType;
using core::TriggeredBy;
using sdk::testing::expectedResult;
using sdk::testing::runDetection;

// A TCP socket bound to 127.0.0.1 on `port` (0: a free one); listening or not.
class LocalSocket {
 public:
  explicit LocalSocket(bool listening, std::uint16_t port = 0)
      : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    const int reuse = 1;
    ok_ = fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) == 0 &&
          ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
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

// The detection as built for the back end, against the real instrumentation port. Every test that
// listens on or connects to 127.0.0.1:27042 carries "Port27042" in its name, which gives it the
// port's ctest resource lock.
TEST(JailbreakFridaDetectionPort27042Test, StatusFollowsWhatHoldsTheRealPort) {
  struct Case {
    const char* name;
    bool listening;
    bool status;
  };
  const Case cases[] = {
      {"a server listens on the port", true, false},
      {"nothing listens on the port", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Held, listening or not, for the whole probe, so that nothing else takes the port meanwhile.
    LocalSocket socket(c.listening, JailbreakFridaDetection::PORT);
    if (!socket.ok())
      GTEST_SKIP() << "127.0.0.1:" << JailbreakFridaDetection::PORT
                   << " is taken by another program; the real-port test cannot run here";
    JailbreakFridaDetection detection({});
    EXPECT_EQ(runDetection(detection, TriggeredBy::INIT),
              expectedResult(c.status, CheckType::JAILBREAK_FRIDA_DETECTION, TriggeredBy::INIT));
  }
}

}  // namespace
}  // namespace zentavo::sdk
