// Storage that the SDK cannot use, met by a host application (zentavo-host, on the shipped
// library, in a child process): a database file of garbage bytes, a data folder it may not write,
// and files where the data folder or the database's folder belong. The registration fails,
// nothing is thrown at the host, the host is not crashed, and its check is answered
// notInitialized.

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using testbackend::Route;

struct StorageCase {
  const char* name;
  // Spoils the data folder (not made yet) before the host starts.
  std::function<void(const fs::path& dataFolder)> spoil;
  // Root may write where a folder's mode forbids it.
  bool needsUnprivilegedUser = false;
};

void PrintTo(const StorageCase& storage, std::ostream* out) {
  *out << storage.name;
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

std::string garbage(std::size_t size) {
  std::mt19937 random(42);
  std::string bytes(size, '\0');
  for (char& byte : bytes)
    byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

const StorageCase kStorageCases[] = {
    {"GarbageDatabaseFile",
     [](const fs::path& folder) {
       fs::create_directories(folder / "databases");
       writeFile(folder / "databases" / "Zentavo.Database.db", garbage(8192));
     }},
    {"ReadOnlyDataFolder",
     [](const fs::path& folder) {
       fs::create_directories(folder);
       fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
     },
     true},
    {"FileInPlaceOfTheDataFolder", [](const fs::path& folder) { writeFile(folder, "a file"); }},
    {"FileInPlaceOfTheDatabaseFolder",
     [](const fs::path& folder) {
       fs::create_directories(folder);
       writeFile(folder / "databases", "a file");
     }},
};

// Gives the data folder back its owner's rights, so that it can be removed after the test.
class RestorePermissions {
 public:
  explicit RestorePermissions(fs::path folder) : folder_(std::move(folder)) {}
  ~RestorePermissions() {
    std::error_code ignored;
    if (fs::is_directory(folder_, ignored))
      fs::permissions(folder_, fs::perms::owner_all, ignored);
  }

 private:
  fs::path folder_;
};

class UnwritableStorageTest : public ::testing::TestWithParam<StorageCase> {};

TEST_P(UnwritableStorageTest, RegistrationFailsAndTheHostsCheckIsAnsweredNotInitialized) {
  const StorageCase& storage = GetParam();
  if (storage.needsUnprivilegedUser && ::geteuid() == 0)
    GTEST_SKIP() << "running as root, who may write a read-only folder; "
                    "FileInPlaceOfTheDataFolder stands for a folder that cannot be written";

  platform::testing::TemporaryDirectory root;
  const fs::path dataFolder = root.path() / "data";
  const fs::path bundleInfo = root.path() / "Info.json";
  writeHostBundleInfo(bundleInfo);
  RestorePermissions restore(dataFolder);
  storage.spoil(dataFolder);

  testbackend::TestBackend backend(hostBackendConfig());
  const auto host = startHost(backend, dataFolder, bundleInfo);
  ASSERT_TRUE(host->started()) << "cannot start " << ZENTAVO_HOST_PATH;
  EXPECT_THAT(host->remainingLines(), ::testing::ElementsAre("error=notInitialized"));
  const int status = host->wait();
  // 3: the host's status for a run whose verdict was an error.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "wait status " << status;

  // No pass ever ran: nothing was sent for a check.
  EXPECT_EQ(backend.count(Route::Check), 0U);
}

INSTANTIATE_TEST_SUITE_P(Storage, UnwritableStorageTest, ::testing::ValuesIn(kStorageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
