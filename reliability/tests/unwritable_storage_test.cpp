// Storage that the SDK cannot use, met by a host application (zentavo-host, on the shipped
// library, in a child process): a data folder it may not write, or a file where the data folder
// belongs (the host's own, which the SDK never sets aside). The registration fails, nothing is
// thrown at the host, the host is not crashed, and its check is answered notInitialized. (What
// stands in place of the SDK's own folders is set aside: damaged_stored_values_test.) What could
// not be stored is logged at ERROR with its path and the system's reason.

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

// What the SDK could not store, logged at ERROR with the path and the system's reason by a
// --debug run: the key store's folder that cannot be made (a file where the data folder
// belongs), and the device seed that cannot be written (no file may grow: a file-size limit of 0,
// with SIGXFSZ ignored so that the write fails instead of ending the process).
struct StoreFailureCase {
  const char* name;
  bool fileInPlaceOfTheDataFolder;
  const char* shellSetUp;  // run by the shell that then becomes the host; null: none
  const char* reason;
  // The ERROR lines that must be there besides the device seed's, each with the key store's path
  // and the reason.
  std::vector<const char*> alsoLogged;
};

void PrintTo(const StoreFailureCase& failure, std::ostream* out) {
  *out << failure.name;
}

const StoreFailureCase kStoreFailureCases[] = {
    {"KeyStoreFolderCannotBeMade",
     true,
     nullptr,
     "Not a directory",
     {"The key store's folder cannot be made"}},
    {"NoFileMayGrow", false, "trap '' XFSZ && ulimit -f 0", "File too large", {}},
};

class StoreFailureLogTest : public ::testing::TestWithParam<StoreFailureCase> {};

TEST_P(StoreFailureLogTest, EachFailureIsAnErrorWithThePathAndTheReason) {
  const StoreFailureCase& failure = GetParam();
  const HostFolders folders;
  const fs::path& dataFolder = folders.dataFolder;
  const fs::path& bundleInfo = folders.bundleInfo;
  if (failure.fileInPlaceOfTheDataFolder)
    writeFile(dataFolder, "a file");

  testbackend::TestBackend backend(hostBackendConfig());
  std::vector<std::string> argv = hostArguments(backend, "30");
  argv.push_back("--debug");
  if (failure.shellSetUp != nullptr)
    argv.insert(argv.begin(),
                {"/bin/sh", "-c", std::string(failure.shellSetUp) + " && exec \"$0\" \"$@\""});
  const HostRun run = runHostToEnd(argv, hostEnvironment(dataFolder, bundleInfo), true);
  EXPECT_TRUE(WIFEXITED(run.status)) << "wait status " << run.status;

  const std::string keyStore = (dataFolder / "keychain").string();
  EXPECT_THAT(run.lines,
              Contains(AllOf(HasSubstr("ERROR"), HasSubstr("device seed cannot be stored"),
                             HasSubstr(keyStore), HasSubstr(failure.reason))));
  for (const char* what : failure.alsoLogged) {
    EXPECT_THAT(run.lines, Contains(AllOf(HasSubstr("ERROR"), HasSubstr(what), HasSubstr(keyStore),
                                          HasSubstr(failure.reason))));
  }
  // So does the first-install time that the user defaults could not keep.
  EXPECT_THAT(run.lines, Contains(AllOf(HasSubstr("ERROR"), HasSubstr("user defaults"),
                                        HasSubstr((dataFolder / "defaults.json").string()),
                                        HasSubstr(failure.reason))));
  // Every ERROR that blames the key store says where and why.
  for (const std::string& line : run.lines) {
    if (line.find("ERROR") != std::string::npos && line.find("ioFailure") != std::string::npos) {
      EXPECT_THAT(line, AllOf(HasSubstr(keyStore), HasSubstr(failure.reason)));
    }
  }
  // The seed that could not be stored is sent empty, as ever.
  for (const auto& registration : backend.requests(Route::Register)) {
    EXPECT_THAT(registration.body,
                ::testing::ContainsRegex("\"k\": \"device_seed\",[[:space:]]*\"v\": \"\""));
  }
}

INSTANTIATE_TEST_SUITE_P(Cause, StoreFailureLogTest, ::testing::ValuesIn(kStoreFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
