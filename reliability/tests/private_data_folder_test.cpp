// The data folder is private to the user whatever the umask of the host application
// (zentavo-host, on the shipped library, in a child process): every folder that the SDK makes is
// 0700 and every file 0600, the database's journal files included; the database's folder and
// file left looser by an earlier version are put back, and so are the key store's folder and
// items, the user defaults and every lock file; a data folder that the host made itself keeps its
// mode.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::testing::StartsWith;

struct FolderCase {
  const char* name;
  const char* umask;  // the host's umask
  // Prepares the data folder (not made yet) before the host starts.
  std::function<void(const fs::path& dataFolder)> prepare;
  // The data folder's own mode afterwards.
  mode_t dataFolderMode;
};

void PrintTo(const FolderCase& folder, std::ostream* out) {
  *out << folder.name;
}

const FolderCase kFolderCases[] = {
    {"NewFolderUnderUmask000", "000", [](const fs::path&) {}, 0700},
    {"NewFolderUnderUmask022", "022", [](const fs::path&) {}, 0700},
    {"FolderMadeByTheHost", "000",
     [](const fs::path& folder) {
       fs::create_directory(folder);
       fs::permissions(folder, static_cast<fs::perms>(0755));
     },
     0755},
    {"LooserFilesOfAnEarlierVersion", "022",
     [](const fs::path& folder) {
       fs::create_directories(folder / "databases");
       fs::permissions(folder, static_cast<fs::perms>(0700));
       fs::permissions(folder / "databases", static_cast<fs::perms>(0755));
       for (const char* name : {"Zentavo.Database.db", "Zentavo.Database.db-journal"}) {
         std::ofstream(folder / "databases" / name);  // empty: a new database to SQLite
         fs::permissions(folder / "databases" / name, static_cast<fs::perms>(0644));
       }
     },
     0700},
    {"LooserKeyStoreOfAnEarlierVersion", "022",
     [](const fs::path& folder) {
       fs::create_directories(folder / "keychain");
       fs::permissions(folder, static_cast<fs::perms>(0700));
       fs::permissions(folder / "keychain", static_cast<fs::perms>(0755));
       const std::pair<const char*, const char*> items[] = {
           {kSeedItem, "5A0C1E8E-2B7D-4C1A-9E3F-7D2B6A1C0F4E"},
           {kTokenItem, "token-1"},
       };
       for (const auto& [name, content] : items) {
         std::ofstream(folder / "keychain" / name) << content;
         fs::permissions(folder / "keychain" / name, static_cast<fs::perms>(0644));
       }
     },
     0700},
};

// The mode of every entry under dataFolder, by its path relative to it (folders end with "/").
std::map<std::string, mode_t> modesIn(const fs::path& dataFolder) {
  std::map<std::string, mode_t> modes;
  for (const auto& entry : fs::recursive_directory_iterator(dataFolder)) {
    const std::string name = entry.path().lexically_relative(dataFolder).string();
    modes[entry.is_directory() ? name + "/" : name] = modeOf(entry.path());
  }
  return modes;
}

// The same entries, each folder 0700 and each file 0600.
std::map<std::string, mode_t> privateModesOf(std::map<std::string, mode_t> modes) {
  for (auto& [name, mode] : modes)
    mode = name.ends_with("/") ? 0700 : 0600;
  return modes;
}

class PrivateDataFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PrivateDataFolderTest, EveryFolderIs0700AndEveryFile0600) {
  const FolderCase& folder = GetParam();
  platform::testing::TemporaryDirectory root;
  const fs::path dataFolder = root.path() / "data";
  const fs::path bundleInfo = root.path() / "Info.json";
  writeHostBundleInfo(bundleInfo);
  folder.prepare(dataFolder);

  testbackend::TestBackend backend(hostBackendConfig());
  const auto host = startHost(backend, dataFolder, bundleInfo, {}, folder.umask);
  ASSERT_TRUE(host->started()) << "cannot start " << ZENTAVO_HOST_PATH;
  EXPECT_THAT(host->remainingLines(), ElementsAre(StartsWith("action=")));
  const int status = host->wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;

  EXPECT_EQ(modeOf(dataFolder), folder.dataFolderMode);
  const auto modes = modesIn(dataFolder);
  EXPECT_EQ(modes, privateModesOf(modes));
  EXPECT_THAT(modes, IsSupersetOf({std::pair<const std::string, mode_t>{"databases/", 0700},
                                   {"databases/Zentavo.Database.db", 0600},
                                   {"keychain/", 0700},
                                   {"defaults.json", 0600}}));
}

INSTANTIATE_TEST_SUITE_P(DataFolder, PrivateDataFolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every file of the data folder that the SDK reads or makes, found 0666 by a start after a good
// run (the lock files, which only some starts make, made here), and its folders found 0777: one
// start puts every one of them back.
TEST(LooseDataFolderTest, OneStartPutsBackEveryFileAndFolder) {
  const std::string database = "databases/Zentavo.Database.db";
  const std::string keyStore = "keychain/";
  const std::vector<std::string> files = {
      "defaults.json",    database,         database + "-wal",    database + "-shm",
      database + ".lock", "databases.lock", keyStore + kSeedItem, keyStore + kTokenItem,
      keyStore + ".lock", "keychain.lock",
  };
  const HostFolders folders;
  const fs::path& dataFolder = folders.dataFolder;
  const fs::path& bundleInfo = folders.bundleInfo;
  testbackend::TestBackend backend(hostBackendConfig());
  ASSERT_TRUE(runsToAnAction(backend, dataFolder, bundleInfo));
  for (const std::string& file : files) {
    if (!fs::exists(dataFolder / file))
      std::ofstream(dataFolder / file).flush();
    fs::permissions(dataFolder / file, static_cast<fs::perms>(0666));
  }
  for (const char* folder : {"databases", "keychain"})
    fs::permissions(dataFolder / folder, static_cast<fs::perms>(0777));

  const auto host = startHost(backend, dataFolder, bundleInfo, {}, "000");
  EXPECT_THAT(host->remainingLines(), ElementsAre(StartsWith("action=")));
  EXPECT_EQ(host->wait(), 0);

  const auto modes = modesIn(dataFolder);
  EXPECT_EQ(modes, privateModesOf(modes));
  for (const std::string& file : files)
    EXPECT_EQ(modeOf(dataFolder / file), 0600U) << file;
}

}  // namespace
}  // namespace zentavo::reliability
