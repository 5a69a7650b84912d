// Several host applications (zentavo-host, on the shipped library, each in its own process) that
// start at once over one data folder end with one and the same device seed: the processes that
// lose the race to add the seed item use the winner's. A stored seed that cannot be used (empty,
// not UTF-8) is replaced by a new one; any other text is kept.

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

constexpr char kUuidPattern[] =
    "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}";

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
  std::vector<std::unique_ptr<ChildProcess>> hosts;
  for (int i = 0; i < seed.processes; ++i) {
    hosts.push_back(startHost(backend, dataFolder, bundleInfo));
    ASSERT_TRUE(hosts.back()->started()) << "cannot start " << ZENTAVO_HOST_PATH;
  }
  for (auto& host : hosts) {
    EXPECT_THAT(host->remainingLines(), ElementsAre(StartsWith("action=")));
    const int status = host->wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }

  std::ifstream in(seedFile, std::ios::binary);
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (seed.kept)
    EXPECT_EQ(stored, *seed.stored);
  else
    EXPECT_THAT(stored, MatchesRegex(kUuidPattern));
  const auto registrations = backend.requests(Route::Register);
  EXPECT_GE(registrations.size(), static_cast<std::size_t>(seed.processes));
  for (const auto& registration : registrations)
    EXPECT_THAT(registration.body, HasSubstr(stored));
}

INSTANTIATE_TEST_SUITE_P(Seed, SharedDataFolderTest, ::testing::ValuesIn(kSeedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
