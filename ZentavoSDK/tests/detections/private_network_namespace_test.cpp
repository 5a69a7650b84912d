// Real interfaces in a private network namespace: only an interface that can carry traffic (up
// and running, with an address) makes the network path satisfied, as the connection-type probe,
// the NETWORK_INTERFACE_IS_OTHER detection and the reachability monitor see it, while the
// interface-name detections still see every interface that is up.
//
// The test runs itself again under `unshare --net --mount`, mounts a fresh sysfs there so that
// /sys/class/net lists the new namespace, and builds its interfaces with `ip` and /dev/net/tun.
// Where the machine does not allow it (not root, no unshare, ip or tun device, a refused
// namespace or mount), it is skipped with the reason.

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_tun.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "detections/vpn/network_interface_detection.hpp"
#include "detections/vpn/vpn_network_detections.hpp"
#include "device/device_info.hpp"
#include "tests/detections/run_detection.hpp"
#include "zentavo/platform/platform.hpp"

extern char** environ;

namespace zentavo::sdk {
namespace {

using namespace std::chrono_literals;

// Set in the environment of the run inside the private namespace.
constexpr const char* kInsideVariable = "ZENTAVO_TEST_IN_PRIVATE_NETNS";

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs `args` (the program looked up on PATH) to its end, with `extraEnvironment` added.
ProgramRun runProgram(std::vector<std::string> args,
                      const std::vector<std::string>& extraEnvironment = {}) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    environment.emplace_back(*entry);
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts)
      out.push_back(text.data());
    out.push_back(nullptr);
    return out;
  };
  auto argv = pointers(args);
  auto envp = pointers(environment);

  ProgramRun run;
  std::array<int, 2> pipe{};
  if (::pipe2(pipe.data(), O_CLOEXEC) != 0)
    return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (spawned == 0) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0)
        run.output.append(buffer, static_cast<std::size_t>(n));
      else if (errno != EINTR)
        break;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    run.output = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
  }
  ::close(pipe[0]);
  return run;
}

void ip(std::vector<std::string> args) {
  args.insert(args.begin(), "ip");
  const ProgramRun run = runProgram(args);
  ASSERT_EQ(run.exitCode, 0) << run.output;
}

bool isRunning(const std::string& name) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0)
    return false;
  bool running = false;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    constexpr unsigned kRunning = IFF_UP | IFF_RUNNING;
    if (entry->ifa_name != nullptr && name == entry->ifa_name &&
        (entry->ifa_flags & kRunning) == kRunning)
      running = true;
  }
  ::freeifaddrs(list);
  return running;
}

// Waits until the kernel reports `name` running. The kernel settles a link's running state a
// little after the change that causes it and then tells the netlink link group, so each message
// there is a reason to look again. Gives up after a generous bound.
void waitUntilRunning(const std::string& name) {
  const int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  ASSERT_GE(socket, 0) << std::strerror(errno);
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_LINK;
  const bool bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  bool running = false;
  while (bound && !(running = isRunning(name))) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms)
      break;
    pollfd ready{socket, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) > 0) {
      char buffer[8192];
      while (::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
      }
    }
  }
  ::close(socket);
  ASSERT_TRUE(bound) << std::strerror(errno);
  ASSERT_TRUE(running) << name << " never ran";
}

// A tap interface that this process holds, as a VPN client holds its tunnel; gone with the object.
class HeldTap {
 public:
  explicit HeldTap(const std::string& name) : fd_(::open("/dev/net/tun", O_RDWR | O_CLOEXEC)) {
    ifreq request{};
    request.ifr_flags = IFF_TAP | IFF_NO_PI;
    name.copy(request.ifr_name, IFNAMSIZ - 1);
    held_ = fd_ >= 0 && ::ioctl(fd_, TUNSETIFF, &request) == 0;
  }
  ~HeldTap() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  HeldTap(const HeldTap&) = delete;
  HeldTap& operator=(const HeldTap&) = delete;

  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// What the SDK sees of the network at one moment.
struct Seen {
  std::string connectionType;
  bool interfaceIsOtherStatus = true;  // NETWORK_INTERFACE_IS_OTHER
  bool connected = false;              // the core's reachability monitor
  bool nameIsTunStatus = true;         // NETWORK_NAME_IS_TUN

  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{" << seen.connectionType << ", other " << seen.interfaceIsOtherStatus << ", connected "
       << seen.connected << ", tun " << seen.nameIsTunStatus << "}";
}

Seen look() {
  Seen seen;
  seen.connectionType = toString(DeviceInfo(platform::systemPlatform()).connectionType());
  NetworkInterfaceDetection other(core::Configurations{});
  if (const auto result = testing::runDetection(other, core::TriggeredBy::USER))
    seen.interfaceIsOtherStatus = result->status();
  seen.connected = platform::systemPlatform().makeReachability(false)->isConnected();
  VPNNetworkTUNDetection tun(core::Configurations{});
  if (const auto result = testing::runDetection(tun, core::TriggeredBy::USER))
    seen.nameIsTunStatus = result->status();
  return seen;
}

void inTheNamespace() {
  if (::mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0)
    GTEST_SKIP() << "cannot mount a sysfs in the private namespace: " << std::strerror(errno);
  std::unique_ptr<HeldTap> tap;
  struct Step {
    const char* name;
    std::function<void()> change;
    Seen expected;
  };
  const Step steps[] = {
      {"loopback alone never makes a path",
       [] {
         ip({"link", "set", "lo", "up"});
       },
       {"NoConnection", true, false, true}},
      {"a tun that no process holds has no carrier",
       [] {
         ip({"tuntap", "add", "dev", "tun0", "mode", "tun"});
         ip({"addr", "add", "10.10.0.1/24", "dev", "tun0"});
         ip({"link", "set", "tun0", "up"});
       },
       {"NoConnection", true, false, false}},
      {"a veth whose peer is down has no carrier",
       [] {
         ip({"link", "add", "veth0", "type", "veth", "peer", "name", "veth1"});
         ip({"addr", "add", "10.20.0.1/24", "dev", "veth0"});
         ip({"link", "set", "veth0", "up"});
       },
       {"NoConnection", true, false, false}},
      {"the veth runs once its peer is up",
       [] {
         ip({"link", "set", "veth1", "up"});
         waitUntilRunning("veth0");
       },
       {"Ethernet", true, true, false}},
      {"a tap that this process holds runs",
       [&tap] {
         tap = std::make_unique<HeldTap>("tap1");
         ASSERT_TRUE(tap->held()) << std::strerror(errno);
         ip({"addr", "add", "10.30.0.1/24", "dev", "tap1"});
         ip({"link", "set", "tap1", "up"});
         waitUntilRunning("tap1");
       },
       {"VirtualOrUnknown", false, true, false}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(look(), step.expected);
  }
}

TEST(PrivateNetworkNamespaceTest, OnlyInterfacesThatCanCarryTrafficMakeAPath) {
  if (std::getenv(kInsideVariable) != nullptr) {
    inTheNamespace();
    return;
  }
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root to make a private network namespace";
  if (::access("/dev/net/tun", R_OK | W_OK) != 0)
    GTEST_SKIP() << "no usable /dev/net/tun";
  if (const auto run = runProgram({"ip", "-V"}); run.exitCode != 0)
    GTEST_SKIP() << "no ip tool: " << run.output;
  if (const auto run = runProgram({"unshare", "--net", "--mount", "true"}); run.exitCode != 0)
    GTEST_SKIP() << "unshare --net --mount is refused here: " << run.output;

  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const auto run = runProgram({"unshare", "--net", "--mount", "--", self, filter},
                              {std::string(kInsideVariable) + "=1"});
  if (run.output.find("[  SKIPPED ]") != std::string::npos)
    GTEST_SKIP() << run.output;
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace zentavo::sdk
