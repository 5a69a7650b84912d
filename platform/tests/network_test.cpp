/*
 * Tests the Linux network layer from the bottom up. First come the interface kinds read from a
 * sysfs-like folder, the cache of those kinds by name and index, and which addresses count as
 * routable. Then come NetworkPath built from an interface list, and LinuxReachability and
 * LinuxPathMonitor fed an injected list. Last come the real system inspection and FakePlatform's
 * monitors. The sysfs cases build their own folder tree in a temporary directory, so the
 * classifier reads files the test controls rather than the machine's. Path monitors must post
 * reports to the given queue and drop them once cancelled or destroyed.
 */
#include "network_interfaces_linux.hpp"
#include "path_monitor_linux.hpp"
#include "reachability_linux.hpp"
#include "zentavo/platform/testing/fake_platform.hpp"
#include "zentavo/platform/testing/manual_task_queue.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"
#include "zentavo/platform/testing/thread_task_queue.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <map>
#include <thread>

namespace zentavo::platform {
namespace {

namespace fs = std::filesystem;
using detail::LinuxPathMonitor;
using detail::LinuxReachability;
using testing::ManualTaskQueue;
using T = InterfaceType;

// One interface folder to build. Entries become subfolders inside it, and "<no folder>" marks a
// case whose folder is not made at all.
struct SysfsCase {
  std::string name;
  std::optional<std::string> type;  // content of "type"; nothing for no file
  std::vector<std::string> entries;
  std::string uevent;
  InterfaceType expected;
};

TEST(InterfaceTypeFromSysfs, TellsTheKindFromTheKernelsEntries) {
  // Each row pairs what a folder holds with the kind expected. For example, tap0 has the same type
  // content as eth0 but a tun_flags entry instead of device, and comes out other; an unreadable or
  // missing type file also gives other.
  const SysfsCase cases[] = {
      {"lo", "772\n", {}, "INTERFACE=lo\n", T::loopback},
      {"eth0", "1\n", {"device"}, "INTERFACE=eth0\n", T::wiredEthernet},
      {"wlan0", "1\n", {"wireless", "phy80211"}, "DEVTYPE=wlan\nINTERFACE=wlan0\n", T::wifi},
      {"wlp2s0", "1\n", {"phy80211"}, "DEVTYPE=wlan\n", T::wifi},
      {"wwan0", "1\n", {}, "DEVTYPE=wwan\nINTERFACE=wwan0\n", T::cellular},
      {"tap0", "1\n", {"tun_flags"}, "", T::other},
      {"tun0", "65534\n", {"tun_flags"}, "", T::other},
      {"ppp0", "512\n", {}, "", T::other},
      {"wg0", "65534\n", {}, "DEVTYPE=wireguard\n", T::other},
      {"odd0", "garbage\n", {}, "", T::other},
      {"bare0", std::nullopt, {}, "", T::other},
      {"absent0", std::nullopt, {"<no folder>"}, "", T::other},
  };
  testing::TemporaryDirectory sysfs;
  for (const auto& c : cases) {
    // Skipped, so the classifier has to cope with a name whose folder does not exist.
    if (c.entries == std::vector<std::string>{"<no folder>"}) {
      continue;
    }
    const auto folder = sysfs.path() / c.name;
    fs::create_directories(folder);
    if (c.type) {
      std::ofstream(folder / "type") << *c.type;
    }
    for (const auto& entry : c.entries) {
      fs::create_directories(folder / entry);
    }
    // Every made folder gets a uevent file, even an empty one.
    std::ofstream(folder / "uevent") << c.uevent;
  }
  for (const auto& c : cases) {
    EXPECT_EQ(detail::interfaceTypeFromSysfs(sysfs.path(), c.name), c.expected) << c.name;
  }
  // A name is never used to leave the folder.
  fs::create_directories(sysfs.path() / "inner");
  // A type file at the root, reachable from inner through "..": because every such name must still
  // give other, the names are rejected rather than resolved.
  std::ofstream(sysfs.path() / "type") << "772\n";
  for (const std::string name : {"", ".", "..", "inner/..", "../x"}) {
    EXPECT_EQ(detail::interfaceTypeFromSysfs(sysfs.path() / "inner", name), T::other) << name;
  }
}

TEST(InterfaceTypeCache, ReadsEachInterfaceOnceAndAgainWhenItsIndexChanges) {
  // One call to typeOf. onDisk is what the reader would return if it were called, and reads is the
  // running total of reader calls expected after this call.
  struct Call {
    std::string name;
    int index;
    InterfaceType onDisk;  // what a read would find now
    InterfaceType expected;
    int reads;  // reads so far
  };
  // Traced: eth0/2 is read (1 read), then served from the cache despite the new disk value; tun0/7
  // is read (2); eth0 under index 9 counts as a new interface and is read (3); tun0/7 comes from
  // the cache.
  const Call calls[] = {
      {"eth0", 2, T::wiredEthernet, T::wiredEthernet, 1},
      {"eth0", 2, T::other, T::wiredEthernet, 1},  // known: not read again
      {"tun0", 7, T::other, T::other, 2},
      {"eth0", 9, T::other, T::other, 3},  // made again under the same name
      {"tun0", 7, T::wifi, T::other, 3},
  };
  detail::InterfaceTypeCache cache;
  int reads = 0;
  for (const auto& call : calls) {
    const auto type = cache.typeOf(call.name, call.index, [&] {
      ++reads;
      return call.onDisk;
    });
    EXPECT_EQ(type, call.expected) << call.name << " " << call.index;
    EXPECT_EQ(reads, call.reads) << call.name << " " << call.index;
  }
  // Past its size, the cache starts afresh: a known interface is read again.
  for (int index = 100; index < 100 + static_cast<int>(detail::InterfaceTypeCache::kMostEntries);
       ++index)
    cache.typeOf("veth", index, [] { return T::other; });
  // Adding kMostEntries new veth entries passes the limit, so eth0/9 is read again and reads goes
  // from 3 to 4.
  EXPECT_EQ(cache.typeOf("eth0", 9,
                         [&] {
                           ++reads;
                           return T::wiredEthernet;
                         }),
            T::wiredEthernet);
  EXPECT_EQ(reads, 4);
}

TEST(RoutableAddress, LinkLocalAndUnspecifiedDoNotCount) {
  const std::pair<std::string, bool> ipv4[] = {{"192.0.2.2", true}, {"10.1.2.3", true},
                                               {"127.0.0.1", true}, {"169.254.10.1", false},
                                               {"0.0.0.0", false},  {"169.253.0.1", true}};
  for (const auto& [text, routable] : ipv4) {
    std::array<std::uint8_t, 4> bytes{};
    ASSERT_EQ(::inet_pton(AF_INET, text.c_str(), bytes.data()), 1);
    EXPECT_EQ(detail::isRoutableIpv4(bytes), routable) << text;
  }
  // fe80::1 through febf::1 lie in the link-local fe80::/10 range, fec0::1 just past it counts,
  // and so does ::1, while :: fails.
  const std::pair<std::string, bool> ipv6[] = {
      {"fd00::2", true},  {"2001:db8::1", true}, {"::1", true}, {"fe80::fc:ff:fe00:1", false},
      {"febf::1", false}, {"fec0::1", true},     {"::", false}};
  for (const auto& [text, routable] : ipv6) {
    std::array<std::uint8_t, 16> bytes{};
    ASSERT_EQ(::inet_pton(AF_INET6, text.c_str(), bytes.data()), 1);
    EXPECT_EQ(detail::isRoutableIpv6(bytes), routable) << text;
  }
}

const NetworkInterface kLoopback{"lo", T::loopback, true, true};
const NetworkInterface kWired{"eth0", T::wiredEthernet, true, true};
const NetworkInterface kWifi{"wlan0", T::wifi, true, true};
const NetworkInterface kTunnel{"tun0", T::other, true, true};
// Each of the last two clears one of the two flags, and the path cases show either one alone keeps
// an interface out of the path.
const NetworkInterface kWiredWithoutCarrier{"eth1", T::wiredEthernet, false, true};
const NetworkInterface kWifiNoAddress{"wlan1", T::wifi, true, false};

struct PathCase {
  std::string name;
  std::vector<NetworkInterface> interfaces;
  PathStatus status;
  std::vector<InterfaceType> used;
};

TEST(NetworkPathFromInterfaces, SatisfiedWhenAnInterfaceBesideLoopbackIsRunningWithAnAddress) {
  // used lists the types usesInterfaceType must report. Loopback counts as used but never
  // satisfies, interfaces lacking a flag are not used at all, and a tunnel alone satisfies.
  const PathCase cases[] = {
      {"nothing", {}, PathStatus::unsatisfied, {}},
      {"loopback_only", {kLoopback}, PathStatus::unsatisfied, {T::loopback}},
      {"down_or_without_address",
       {kLoopback, kWiredWithoutCarrier, kWifiNoAddress},
       PathStatus::unsatisfied,
       {T::loopback}},
      {"wired", {kLoopback, kWired}, PathStatus::satisfied, {T::loopback, T::wiredEthernet}},
      {"wifi_and_tunnel", {kWifi, kTunnel}, PathStatus::satisfied, {T::wifi, T::other}},
      {"tunnel_only", {kTunnel}, PathStatus::satisfied, {T::other}},
  };
  // Every type is checked per case, so a type missing from used must answer false.
  const InterfaceType all[] = {T::other, T::wifi, T::cellular, T::wiredEthernet, T::loopback};
  for (const auto& c : cases) {
    const auto path = NetworkPath::fromInterfaces(c.interfaces);
    EXPECT_EQ(path.status, c.status) << c.name;
    for (const auto type : all) {
      const bool expected = std::find(c.used.begin(), c.used.end(), type) != c.used.end();
      EXPECT_EQ(path.usesInterfaceType(type), expected) << c.name << " " << toString(type);
    }
  }
}

TEST(LinuxReachabilityTest, AsksAtEveryCallAndWritesDebugLinesWhenAsked) {
  std::vector<NetworkInterface> interfaces{kLoopback, kWired, kWifi};
  std::vector<std::string> lines;
  LinuxReachability reachability([&] { return interfaces; },
                                 [&](std::string_view line) { lines.emplace_back(line); });
  // Each isConnected calls the provider again, which the change of interfaces between the two
  // calls shows. The debug line lists only the non-loopback interfaces used, with their types.
  EXPECT_TRUE(reachability.isConnected());
  interfaces = {kLoopback, kWiredWithoutCarrier};
  EXPECT_FALSE(reachability.isConnected());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[Reachability] connected: yes (eth0 wiredEthernet, wlan0 wifi)",
                       "[Reachability] connected: no"}));

  // A null line writer writes nothing, yet the answer is still given.
  LinuxReachability quiet([&] { return std::vector<NetworkInterface>{kWired}; }, nullptr);
  EXPECT_TRUE(quiet.isConnected());
}

// The debug line reaches standard error even with debug logging off: an interface's name (anyone
// with the right may choose one) reaches it escaped, as the console writers escape outside text.
TEST(LinuxReachabilityTest, TheDebugLineEscapesInterfaceNames) {
  // Names holding an escape sequence, direction controls, an invalid byte and a line separator;
  // the expected line shows each as a backslash escape, and the printable characters are left as
  // they are.
  const std::vector<NetworkInterface> interfaces{
      {"eth\x1b[2J\u202e0", T::wiredEthernet, true, true},
      {"tun\xff\u2028\u061c", T::other, true, true}};
  std::vector<std::string> lines;
  LinuxReachability reachability([&] { return interfaces; },
                                 [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_TRUE(reachability.isConnected());
  EXPECT_EQ(lines, std::vector<std::string>{"[Reachability] connected: yes (eth\\x1b[2J\\u202e0 "
                                            "wiredEthernet, tun\\xff\\u2028\\u061c other)"});
}

// Interfaces that cannot be read at all: no connection, and the reason with the answer and in the
// debug line.
TEST(LinuxReachabilityTest, AnInspectionThatCannotReadTheInterfacesSaysWhy) {
  std::vector<std::string> lines;
  // The wrapped inspection returns no interfaces and a failure text, which check() passes on in
  // its answer and appends to the debug line.
  LinuxReachability reachability(detail::CheckedInterfaceInspector([] {
                                   return detail::InterfaceInspection{
                                       {},
                                       "cannot read the network interfaces: Too many open files"};
                                 }),
                                 [&](std::string_view line) { lines.emplace_back(line); });
  const auto answer = reachability.check();
  EXPECT_FALSE(answer.connected);
  EXPECT_EQ(answer.failure, "cannot read the network interfaces: Too many open files");
  EXPECT_EQ(lines, std::vector<std::string>{"[Reachability] connected: no (cannot read the "
                                            "network interfaces: Too many open files)"});

  LinuxReachability plain([] { return std::vector<NetworkInterface>{kWired}; }, nullptr);
  // A plain interface provider gives an empty failure text.
  EXPECT_EQ(plain.check().failure, "");
  EXPECT_TRUE(plain.check().connected);
}

class LinuxPathMonitorTest : public ::testing::Test {
 protected:
  std::vector<NetworkInterface> interfaces_{kLoopback, kWifi, kTunnel};
  std::shared_ptr<ManualTaskQueue> queue_ = std::make_shared<ManualTaskQueue>();
  std::vector<NetworkPath> reports_;
  // The provider reads interfaces_ through this on each inspection, so a test could change the
  // list after the monitor is made.
  std::unique_ptr<LinuxPathMonitor> monitor_ =
      std::make_unique<LinuxPathMonitor>([this] { return interfaces_; });
};

TEST_F(LinuxPathMonitorTest, FirstReportArrivesOnTheGivenQueue) {
  monitor_->setUpdateHandler([this](const NetworkPath& path) { reports_.push_back(path); });
  monitor_->start(queue_);
  EXPECT_TRUE(reports_.empty());  // posted, not run on the caller's stack
  // runAll returns how many tasks ran: the one initial report.
  EXPECT_EQ(queue_->runAll(), 1);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], NetworkPath::fromInterfaces(interfaces_));
  EXPECT_TRUE(reports_[0].usesInterfaceType(T::other));

  // A second start posts nothing.
  monitor_->start(queue_);  // starts once only
  EXPECT_EQ(queue_->runAll(), 0);
}

TEST_F(LinuxPathMonitorTest, CancelledOrDestroyedBeforeTheReportRunsMeansNoReport) {
  monitor_->setUpdateHandler([this](const NetworkPath& path) { reports_.push_back(path); });
  monitor_->start(queue_);
  // Cancelled after start but before the queue runs, so the report already posted is dropped when
  // it runs.
  monitor_->cancel();
  queue_->runAll();
  EXPECT_TRUE(reports_.empty());

  auto second = std::make_unique<LinuxPathMonitor>([this] { return interfaces_; });
  second->setUpdateHandler([this](const NetworkPath& path) { reports_.push_back(path); });
  second->start(queue_);
  // Destroyed with its report still queued; the report must then reach no handler.
  second.reset();
  queue_->runAll();
  EXPECT_TRUE(reports_.empty());

  auto third = std::make_unique<LinuxPathMonitor>([this] { return interfaces_; });
  // Cancelled before start, so start posts nothing at all.
  third->cancel();
  third->start(queue_);
  EXPECT_EQ(queue_->pending(), 0u);
}

TEST_F(LinuxPathMonitorTest, HandlerMayCancelTheMonitorWhileABlockedThreadWaits) {
  std::promise<std::pair<std::thread::id, PathStatus>> delivered;
  // Made after the promise, so that its thread is joined before the promise goes.
  auto queue = std::make_shared<testing::ThreadTaskQueue>();
  // The handler runs on the queue's own thread and cancels its monitor from inside the report,
  // while the test thread blocks on the future.
  monitor_->setUpdateHandler([&](const NetworkPath& path) {
    monitor_->cancel();
    delivered.set_value({std::this_thread::get_id(), path.status});
  });
  monitor_->start(queue);
  const auto [thread, status] = delivered.get_future().get();
  EXPECT_EQ(thread, queue->threadId());
  // Satisfied because the fixture's list holds wifi and a tunnel.
  EXPECT_EQ(status, PathStatus::satisfied);
}

TEST(SystemInspection, ListsTheLoopbackInterfaceAsLoopback) {
  // Inspects the real machine, so only lo, if present, has a known kind to check.
  const auto interfaces = detail::inspectNetworkInterfaces();
  for (const auto& found : interfaces) {
    if (found.name == "lo") {
      EXPECT_EQ(found.type, T::loopback);
    }
  }
  // A cache changes nothing in what an inspection finds.
  detail::InterfaceTypeCache cache;
  for (int round = 0; round < 2; ++round) {
    // Two rounds with one cache: the second round is served from the cache and must still match
    // the uncached list in order and kind.
    const auto cached = detail::inspectNetworkInterfaces("/sys/class/net", &cache);
    ASSERT_EQ(cached.size(), interfaces.size());
    for (std::size_t i = 0; i < cached.size(); ++i) {
      EXPECT_EQ(cached[i].name, interfaces[i].name);
      EXPECT_EQ(cached[i].type, interfaces[i].type) << cached[i].name;
    }
  }
  // Whatever the machine, the system's monitors answer without failing.
  (void)systemPlatform().makeReachability(false)->isConnected();
}

TEST(FakeNetworkTest, FakePlatformMonitorsReportWhatTheTestSets) {
  testing::FakePlatform platform;
  auto reachability = platform.makeReachability(true);
  EXPECT_TRUE(reachability->isConnected());
  platform.setConnected(false);
  EXPECT_FALSE(reachability->isConnected());
  // FakePlatform records the debug flag of each makeReachability call: one call, with true.
  EXPECT_EQ(platform.reachabilityDebugRequests(), std::vector<bool>{true});

  // Set before the monitor is made, so its one report carries this path: loopback only, hence
  // unsatisfied.
  platform.setNetworkPath(NetworkPath::fromInterfaces({kLoopback}));
  auto monitor = platform.makePathMonitor();
  auto queue = std::make_shared<ManualTaskQueue>();
  std::vector<PathStatus> statuses;
  monitor->setUpdateHandler([&](const NetworkPath& path) {
    statuses.push_back(path.status);
    monitor->cancel();
  });
  monitor->start(queue);
  queue->runAll();
  EXPECT_EQ(statuses, std::vector<PathStatus>{PathStatus::unsatisfied});
  ASSERT_EQ(platform.pathMonitors().size(), 1u);
  const auto record = platform.pathMonitors().front();
  EXPECT_TRUE(record->started);
  EXPECT_TRUE(record->cancelled);
  // The record shows the monitor started, was cancelled by the handler and made exactly one
  // report.
  EXPECT_EQ(record->reports, 1);
}

}  // namespace
}  // namespace zentavo::platform
