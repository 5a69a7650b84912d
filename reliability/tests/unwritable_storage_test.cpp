// Storage that the SDK cannot use, met by a host application (zentavo-host, on the shipped
// library, in a child process): a data folder it may not write, or a file where the data folder
// belongs (the host's own, which the SDK never sets aside). The registration fails, nothing is
// thrown at the host, the host is not crashed, and its check is answered notInitialized. (What
// stands in place of the SDK's own folders is set aside: damaged_stored_values_test.)

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using testbackend::Route;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

struct StorageCase {
  const char* name;
  // Spoils the data folder (not made yet) before the host starts.
  std::function<void(const fs::path& dataFolder)> spoil;
  // The system's reason, which the log line of a --debug run gives when the database is what
  // stops the start (null: the start fails before it reaches the database).
  const char* cause;
  // Root may write where a folder's mode forbids it.
  bool needsUnprivilegedUser = false;
};

void PrintTo(const StorageCase& storage, std::ostream* out) {
  *out << storage.name;
}

const StorageCase kStorageCases[] = {
    {"ReadOnlyDataFolder",
     [](const fs::path& folder) {
       fs::create_directories(folder);
       fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
     },
     nullptr, true},
    {"FileInPlaceOfTheDataFolder", [](const fs::path& folder) { writeFile(folder, "a file"); },
     nullptr},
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
  const auto host = startHostWithDebug(backend, dataFolder, bundleInfo);
  ASSERT_TRUE(host->started()) << "cannot start " << ZENTAVO_HOST_PATH;
  const auto lines = host->remainingLines();
  EXPECT_THAT(lines, Contains("error=notInitialized"));
  EXPECT_THAT(lines, Not(Contains(StartsWith("action="))));
  const int status = host->wait();
  // 3: the host's status for a run whose verdict was an error.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "wait status " << status;
  // A database that cannot be opened or written is logged at ERROR with the reason.
  if (storage.cause != nullptr) {
    EXPECT_THAT(lines, Contains(AllOf(HasSubstr("ERROR"), HasSubstr("databases"),
                                      HasSubstr(storage.cause))));
  }

  // No pass ever ran: nothing was sent for a check.
  EXPECT_EQ(backend.count(Route::Check), 0U);
}

INSTANTIATE_TEST_SUITE_P(Storage, UnwritableStorageTest, ::testing::ValuesIn(kStorageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
