// Files that the SDK reads, replaced by something that is not a regular file, met by a host
// application (zentavo-host, on the shipped library, in a child process). A FIFO without a writer
// in place of the user defaults, the device seed's keychain item or the bundle information never
// holds up the start: each counts as a file that cannot be read, the registration goes on and the
// host's check is answered. The seed's item is replaced by a new seed; the other files are left.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;

struct LocalFileCase {
  const char* name;
  // The path, under the test's root folder, where the FIFO takes the place of a file.
  std::function<fs::path(const fs::path& dataFolder, const fs::path& bundleInfo)> file;
  bool replaced;  // by a regular file, else the FIFO is left where it was
};

void PrintTo(const LocalFileCase& local, std::ostream* out) {
  *out << local.name;
}

const LocalFileCase kLocalFileCases[] = {
    {"UserDefaults", [](const fs::path& data, const fs::path&) { return data / "defaults.json"; },
     false},
    {"SeedKeychainItem",
     [](const fs::path& data, const fs::path&) { return data / "keychain" / kSeedItem; }, true},
    {"BundleInformation", [](const fs::path&, const fs::path& bundle) { return bundle; }, false},
};

class UnreadableLocalFilesTest : public ::testing::TestWithParam<LocalFileCase> {};

TEST_P(UnreadableLocalFilesTest, AFifoInPlaceOfTheFileDoesNotHoldUpTheStart) {
  platform::testing::TemporaryDirectory root;
  const fs::path dataFolder = root.path() / "data";
  const fs::path bundleInfo = root.path() / "Info.json";
  writeHostBundleInfo(bundleInfo);
  const fs::path fifo = GetParam().file(dataFolder, bundleInfo);
  fs::create_directories(fifo.parent_path());
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  testbackend::TestBackend backend(hostBackendConfig());
  const auto host = startHost(backend, dataFolder, bundleInfo);
  ASSERT_TRUE(host->started()) << "cannot start " << ZENTAVO_HOST_PATH;
  EXPECT_THAT(host->remainingLines(), ::testing::ElementsAre(::testing::StartsWith("action=")));
  const int status = host->wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;

  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_EQ(S_ISREG(info.st_mode), GetParam().replaced);
  EXPECT_EQ(S_ISFIFO(info.st_mode), !GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(LocalFile, UnreadableLocalFilesTest, ::testing::ValuesIn(kLocalFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
