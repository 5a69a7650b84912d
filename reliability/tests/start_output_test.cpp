// What a host application (zentavo-host, on the shipped library, in a child process) prints on
// standard output with --debug: every line that its start writes after the logging switch (the
// registration's exchange, a database set aside), the WARNING of what the start healed before the
// switch (a seed item replaced), and the ERROR of a user identifier refused right after
// initialize(), whatever the load of the machine.

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class StartOutputTest : public ::testing::Test {
 protected:
  StartOutputTest() { writeHostBundleInfo(bundleInfo_); }

  // zentavo-host with --debug and `extra` arguments, to its end; standard output only.
  HostRun runHost(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = hostArguments(backend_, "60");
    argv.emplace_back("--debug");
    argv.insert(argv.end(), extra.begin(), extra.end());
    return runHostToEnd(std::move(argv), hostEnvironment(dataFolder_, bundleInfo_));
  }

  static bool endedWithAVerdict(const HostRun& run) {
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
  }

  platform::testing::TemporaryDirectory root_;
  const fs::path dataFolder_ = root_.path() / "data";
  const fs::path bundleInfo_ = root_.path() / "Info.json";
  testbackend::TestBackend backend_{hostBackendConfig()};
};

TEST_F(StartOutputTest, WhatTheStartHealsBeforeAndAfterTheSwitchPrints) {
  // A folder where the device seed's item belongs, met while the start collects the device's
  // facts, and one where the database belongs, met by the registration.
  fs::create_directories(dataFolder_ / "keychain" / kSeedItem);
  fs::create_directories(dataFolder_ / "databases" / "Zentavo.Database.db");

  const HostRun run = runHost();
  EXPECT_TRUE(endedWithAVerdict(run)) << "wait status " << run.status;
  EXPECT_THAT(run.lines, Contains(StartsWith("action=")));
  EXPECT_THAT(run.lines, Contains(AllOf(HasSubstr("[WARNING]"),
                                        HasSubstr("The stored device seed cannot be used"))));
  EXPECT_THAT(run.lines, Contains(AllOf(HasSubstr("[WARNING]"), HasSubstr("Zentavo.Database.db"),
                                        HasSubstr("set aside as"))));
  EXPECT_THAT(run.lines, Contains(AllOf(HasSubstr("REQUEST: "), HasSubstr("/register"))));
  // Written before the switch, and not a line that the start heals.
  EXPECT_THAT(run.lines, Not(Contains(HasSubstr("Dovra SDK init"))));
}

TEST_F(StartOutputTest, AUserIdRefusedRightAfterInitializePrintsItsError) {
  const HostRun run = runHost({"--user-id", std::string("user\x01id")});
  EXPECT_TRUE(endedWithAVerdict(run)) << "wait status " << run.status;
  EXPECT_THAT(run.lines, Contains(AllOf(StartsWith("[ERROR]"), HasSubstr("User id refused"))));
}

}  // namespace
}  // namespace zentavo::reliability
