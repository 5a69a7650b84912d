// Processes that start at once over a data folder where something that is no folder stands in the
// place of the key store's folder or of the database's: all of them begin at one moment (a FIFO
// whose writer closes), and each does what the SDK's start does with the folder (the device seed
// read or made, the database opened). Round after round, exactly one entry is set aside, and it is
// the file that was found; no folder that one of them made goes aside, only one of them says so,
// and all of them end with one folder and one seed.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/child_process.hpp"
#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

constexpr int kProcesses = 8;
constexpr int kRounds = 8;

struct RepairCase {
  const char* name;
  const char* folder;  // the folder of the data folder that a file stands in place of
};

void PrintTo(const RepairCase& repair, std::ostream* out) {
  *out << repair.name;
}

const RepairCase kRepairCases[] = {{"KeyStore", "keychain"}, {"Database", "databases"}};

// A FIFO that the starters wait on: they begin when release() closes its only writer.
class StartGate {
 public:
  explicit StartGate(fs::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) == 0)
      writer_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);  // a reader too: never waits
  }
  ~StartGate() { release(); }
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;

  bool ready() const { return writer_ >= 0; }
  const fs::path& path() const { return path_; }
  void release() {
    if (writer_ >= 0)
      ::close(writer_);
    writer_ = -1;
  }

 private:
  fs::path path_;
  int writer_ = -1;
};

// The entries of folder whose names start with prefix.
std::vector<fs::path> entriesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix))
      found.push_back(entry.path());
  }
  return found;
}

class ConcurrentFolderRepairTest : public ::testing::TestWithParam<RepairCase> {};

TEST_P(ConcurrentFolderRepairTest, OnlyTheFileFoundIsSetAsideAndAllEndWithOneSeed) {
  const RepairCase& repair = GetParam();
  platform::testing::TemporaryDirectory root;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path dataFolder = root.path() / ("data-" + std::to_string(round));
    fs::create_directories(dataFolder);
    const std::string marker = "not a folder, round " + std::to_string(round);
    writeFile(dataFolder / repair.folder, marker);

    StartGate gate(root.path() / ("gate-" + std::to_string(round)));
    ASSERT_TRUE(gate.ready());
    std::vector<std::unique_ptr<ChildProcess>> starters;
    for (int i = 0; i < kProcesses; ++i) {
      starters.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{ZENTAVO_DATA_FOLDER_STARTER, dataFolder.string(),
                                   gate.path().string()},
          std::vector<std::string>{"ZENTAVO_DATA_DIR=" + dataFolder.string()}));
      ASSERT_TRUE(starters.back()->started()) << "cannot start " << ZENTAVO_DATA_FOLDER_STARTER;
      std::string line;
      ASSERT_TRUE(starters.back()->nextLine(line));
      ASSERT_EQ(line, "ready");
    }
    gate.release();

    std::set<std::string> seeds;
    std::vector<std::string> notices;
    for (auto& starter : starters) {
      for (const std::string& line : starter->remainingLines()) {
        if (line.starts_with("seed="))
          seeds.insert(line.substr(5));
        else if (line.starts_with("notice="))
          notices.push_back(line.substr(7));
      }
      const int status = starter->wait();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    }

    const auto aside = entriesStartingWith(dataFolder, std::string(repair.folder) + ".damaged-");
    ASSERT_EQ(aside.size(), 1U);
    EXPECT_EQ(contentOf(aside.front()), marker) << aside.front() << " is not the file found";
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dataFolder / "keychain")));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dataFolder / "databases")));
    ASSERT_EQ(seeds.size(), 1U);
    EXPECT_THAT(*seeds.begin(), MatchesRegex(kUuidPattern));
    EXPECT_EQ(contentOf(dataFolder / "keychain" / kSeedItem), *seeds.begin());
    // Only the process that set the key store's folder aside says that it was no folder.
    if (std::string(repair.folder) == "keychain") {
      EXPECT_THAT(notices, ElementsAre(HasSubstr("is not a folder")));
    } else {
      EXPECT_THAT(notices, ::testing::IsEmpty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Folder, ConcurrentFolderRepairTest, ::testing::ValuesIn(kRepairCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
