// Storage that the SDK cannot use: a database file of garbage bytes, a data folder it may not
// write, and a file where the database's folder belongs. The registration fails, nothing is
// thrown at the host, and every check request is answered NotInitialized.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "tests/core_run.hpp"
#include "zentavo/platform/testing/fake_platform.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using testbackend::Route;

struct StorageCase {
  const char* name;
  // Spoils the data folder before the SDK starts.
  std::function<void(const fs::path& dataFolder)> spoil;
  // Root may write where the folder's mode forbids it.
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

const StorageCase kCases[] = {
    {"GarbageDatabaseFile",
     [](const fs::path& folder) {
       fs::create_directories(folder / "databases");
       writeFile(folder / "databases" / "Zentavo.Database.db", garbage(8192));
     }},
    {"ReadOnlyDataFolder",
     [](const fs::path& folder) {
       fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
     },
     true},
    {"FileInPlaceOfTheDatabaseFolder",
     [](const fs::path& folder) { writeFile(folder / "databases", "not a folder"); }},
};

class UnwritableStorageTest : public ::testing::TestWithParam<StorageCase> {};

// Gives the folder back its owner's rights, so that it can be removed after the test.
class RestorePermissions {
 public:
  explicit RestorePermissions(fs::path folder) : folder_(std::move(folder)) {}
  ~RestorePermissions() {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, ignored);
  }

 private:
  fs::path folder_;
};

TEST_P(UnwritableStorageTest, RegistrationFailsAndEveryCheckIsAnsweredNotInitialized) {
  const StorageCase& storage = GetParam();
  if (storage.needsUnprivilegedUser && ::geteuid() == 0)
    GTEST_SKIP() << "running as root, who may write a read-only folder; "
                    "FileInPlaceOfTheDatabaseFolder covers an unwritable folder instead";

  platform::testing::TemporaryDirectory dataFolder;
  platform::testing::ScopedEnvironment environment;
  environment.set("ZENTAVO_DATA_DIR", dataFolder.path().string());
  platform::testing::ScopedFakePlatform platform;
  platform->fakeFileManager().setApplicationSupportDirectory(dataFolder.path());
  platform->fakeDeviceIdentity().setSystemVersion("17.5.1");
  RestorePermissions restore(dataFolder.path());
  storage.spoil(dataFolder.path());

  testbackend::BackendConfig config;
  config.apiKey = "key-1";
  config.clientId = "client-1";
  config.clientSecret = "secret-1";
  config.checks = {"JAILBREAK_SANDBOX"};
  testbackend::TestBackend backend(config);
  {
    auto observer = std::make_shared<CountingObserver>();
    CoreRun run(backend);
    EXPECT_NO_THROW(run.start(observer));
    ASSERT_TRUE(observer->waitFor(1));
    EXPECT_NO_THROW(run.check(observer));
    ASSERT_TRUE(observer->waitFor(2));
    EXPECT_EQ(observer->deliveries(),
              (std::vector<std::string>{"error NotInitialized", "error NotInitialized"}));
  }
  // The back end answered the registration; only its storing failed. No pass ran.
  EXPECT_GE(backend.count(Route::Register), 1U);
  EXPECT_EQ(backend.count(Route::Check), 0U);
}

INSTANTIATE_TEST_SUITE_P(Storage, UnwritableStorageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
