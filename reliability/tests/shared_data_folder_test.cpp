// Several host applications (zentavo-host, on the shipped library, each in its own process) that
// start at once over one data folder end with one and the same device seed: the processes that
// lose the race to add the seed item use the winner's. A stored seed that cannot be used (empty,
// not UTF-8, or no readable item in its place) is replaced by a new one, which all of them use;
// any other text is kept.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using testbackend::Route;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

struct SeedCase {
  const char* name;
  std::optional<std::string> stored;  // the seed item before the hosts start, if any
  int processes;
  bool kept;  // the stored seed is kept, else a new UUID takes its place
};

void PrintTo(const SeedCase& seed, std::ostream* out) {
  *out << seed.name;
}

const SeedCase kSeedCases[] = {
    {"FreshDataFolder", std::nullopt, 8, false},
    {"EmptySeed", std::string(), 1, false},
    {"SeedNotUtf8", std::string("\xC3\x28\xFF"), 1, false},
    {"SeedNotAUuid", std::string("a seed of an earlier kind"), 1, true},
};

// Starts count hosts at once over dataFolder; each prints one verdict and ends with status 0.
void startHostsAtOnce(const testbackend::TestBackend& backend, const fs::path& dataFolder,
                      const fs::path& bundleInfo, int count) {
  std::vector<std::unique_ptr<ChildProcess>> hosts;
  for (int i = 0; i < count; ++i) {
    hosts.push_back(startHost(backend, dataFolder, bundleInfo));
    ASSERT_TRUE(hosts.back()->started()) << "cannot start " << ZENTAVO_HOST_PATH;
  }
  for (auto& host : hosts) {
    EXPECT_THAT(host->remainingLines(), ElementsAre(StartsWith("action=")));
    const int status = host->wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
}

class SharedDataFolderTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SharedDataFolderTest, EveryProcessRegistersWithTheStoredSeed) {
  const SeedCase& seed = GetParam();
  platform::testing::TemporaryDirectory root;
  const fs::path dataFolder = root.path() / "data";
  const fs::path bundleInfo = root.path() / "Info.json";
  const fs::path seedFile = dataFolder / "keychain" / kSeedItem;
  writeHostBundleInfo(bundleInfo);
  if (seed.stored) {
    fs::create_directories(seedFile.parent_path());
    std::ofstream(seedFile, std::ios::binary) << *seed.stored;
  }

  testbackend::TestBackend backend(hostBackendConfig());
  startHostsAtOnce(backend, dataFolder, bundleInfo, seed.processes);

  const std::string stored = contentOf(seedFile);
  if (seed.kept)
    EXPECT_EQ(stored, *seed.stored);
  else
    EXPECT_THAT(stored, MatchesRegex(kUuidPattern));
  const auto registrations = backend.requests(Route::Register);
  EXPECT_GE(registrations.size(), static_cast<std::size_t>(seed.processes));
  for (const auto& registration : registrations)
    EXPECT_THAT(registration.body, HasSubstr(stored));
}

// Eight hosts at once over an unusable seed, five times in a row (each time damaged another way):
// each time all eight register with one new seed, the one stored afterwards.
TEST(SharedDataFolderRoundsTest, HostsStartingAtOnceOverAnUnusableSeedAgreeOnOneNewSeed) {
  const std::function<void(const fs::path&)> damages[] = {
      [](const fs::path& file) { std::ofstream(file, std::ios::binary) << "\xC3\x28\xFF"; },
      [](const fs::path& file) { std::ofstream(file, std::ios::binary).flush(); },
      [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
      [](const fs::path& file) { fs::create_directory(file); },
      [](const fs::path& file) {
        std::ofstream(file, std::ios::binary) << std::string(1024 * 1024, 'A');
      },
  };
  platform::testing::TemporaryDirectory root;
  const fs::path dataFolder = root.path() / "data";
  const fs::path bundleInfo = root.path() / "Info.json";
  const fs::path seedFile = dataFolder / "keychain" / kSeedItem;
  writeHostBundleInfo(bundleInfo);
  fs::create_directories(seedFile.parent_path());
  std::vector<std::string> seeds;
  for (const auto& damage : damages) {
    SCOPED_TRACE("round " + std::to_string(seeds.size() + 1));
    fs::remove(seedFile);
    damage(seedFile);
    testbackend::TestBackend backend(hostBackendConfig());
    startHostsAtOnce(backend, dataFolder, bundleInfo, 8);
    seeds.push_back(contentOf(seedFile));
    EXPECT_THAT(seeds.back(), MatchesRegex(kUuidPattern));
    const auto registrations = backend.requests(Route::Register);
    EXPECT_GE(registrations.size(), 8U);
    for (const auto& registration : registrations)
      EXPECT_THAT(registration.body, HasSubstr("\"" + seeds.back() + "\""));
  }
}

INSTANTIATE_TEST_SUITE_P(Seed, SharedDataFolderTest, ::testing::ValuesIn(kSeedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
