/*
 * Checks the keychain. A typed contract runs the same scripted sessions against the file-backed
 * FileKeychain and the in-memory FakeKeychain, so both must answer with the same statuses. Further
 * tests target FileKeychain alone: the modes of its folder and item files, what it does with
 * whatever stands in place of its folder or of an item, how service and account names stay inside
 * the folder, its folder lock, and the failure detail it keeps. The last tests cover the keychain
 * from systemPlatform, the fake's forced statuses, and the status texts and numbers.
 */
#include "keychain_linux.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/platform/repair_notices.hpp"
#include "zentavo/platform/testing/fake_keychain.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace zentavo::platform {
namespace {

namespace fs = std::filesystem;
using detail::FileKeychain;
using testing::FakeKeychain;
using testing::TemporaryDirectory;
using S = KeychainStatus;

// Each kind of keychain under the same expectations: the fake must answer as the real one does.
class KeychainHolder {
 public:
  virtual ~KeychainHolder() = default;
  // Each holder owns its keychain, so the contract fixture can hold either kind by value and reach
  // the keychain through this one call.
  virtual Keychain& keychain() = 0;
};

class FileKeychainHolder : public KeychainHolder {
 public:
  Keychain& keychain() override { return keychain_; }
  // The keychain folder lies two levels below the temporary directory and is not created here, so
  // the keychain must create "data" and "keychain" itself.
  fs::path folder() const { return folder_.path() / "data" / "keychain"; }

 private:
  TemporaryDirectory folder_;
  // The provider is called when the keychain needs its folder. folder_ is declared first, so it
  // exists before keychain_ is built.
  FileKeychain keychain_{[this] { return std::optional<fs::path>(folder()); }};
};

class FakeKeychainHolder : public KeychainHolder {
 public:
  Keychain& keychain() override { return keychain_; }

 private:
  FakeKeychain keychain_;
};

template <typename Holder>
class KeychainContract : public ::testing::Test {
 protected:
  Holder holder_;
  Keychain& keychain() { return holder_.keychain(); }
};

using Holders = ::testing::Types<FileKeychainHolder, FakeKeychainHolder>;
// Instantiates every TYPED_TEST below once for each holder type.
TYPED_TEST_SUITE(KeychainContract, Holders);

// One step of a scripted session: a call and the status (and data) it must give.
struct Step {
  // removeService deletes every account of a service by passing no account.
  enum Kind { add, copy, update, remove, removeService } kind;
  std::string service;
  std::string account;
  std::string data;  // written by add/update, expected from copy
  S status;
};

TYPED_TEST(KeychainContract, FollowsTheStatusRulesOfTheDevice) {
  // The script covers these rules. Copy, update and remove of a missing item give itemNotFound,
  // and add of an existing item gives duplicateItem and keeps the first data. Data with NUL and
  // 0xff bytes round-trips. "svc", "svc2" and "sv" are separate services, and empty names are
  // valid. Removing a whole service clears all its accounts, and a second such removal finds
  // nothing.
  const Step steps[] = {
      {Step::copy, "svc", "token", "", S::itemNotFound},
      {Step::update, "svc", "token", "x", S::itemNotFound},
      {Step::remove, "svc", "token", "", S::itemNotFound},
      {Step::add, "svc", "token", "first", S::success},
      {Step::add, "svc", "token", "second", S::duplicateItem},
      {Step::copy, "svc", "token", "first", S::success},
      {Step::update, "svc", "token", "second", S::success},
      {Step::copy, "svc", "token", "second", S::success},
      {Step::add, "svc", "other", std::string("bin\0ary\xff", 8), S::success},
      {Step::copy, "svc", "other", std::string("bin\0ary\xff", 8), S::success},
      {Step::add, "svc2", "token", "kept", S::success},
      {Step::add, "sv", "token", "kept too", S::success},
      {Step::add, "", "", "empty names", S::success},
      {Step::copy, "", "", "empty names", S::success},
      {Step::remove, "svc", "token", "", S::success},
      {Step::copy, "svc", "token", "", S::itemNotFound},
      {Step::add, "svc", "token", "again", S::success},
      {Step::removeService, "svc", "", "", S::success},
      {Step::copy, "svc", "other", "", S::itemNotFound},
      {Step::removeService, "svc", "", "", S::itemNotFound},
      {Step::copy, "svc2", "token", "kept", S::success},
      {Step::copy, "sv", "token", "kept too", S::success},
      {Step::add, "", "", "x", S::duplicateItem},
  };
  int index = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    // Seeded so the check below can show that copyMatching leaves the output alone on any status
    // other than success.
    std::string data = "untouched";
    switch (step.kind) {
      case Step::add:
        EXPECT_EQ(this->keychain().add(step.service, step.account, step.data), step.status);
        break;
      case Step::update:
        EXPECT_EQ(this->keychain().update(step.service, step.account, step.data), step.status);
        break;
      case Step::copy:
        EXPECT_EQ(this->keychain().copyMatching(step.service, step.account, data), step.status);
        EXPECT_EQ(data, step.status == S::success ? step.data : "untouched");
        break;
      case Step::remove:
        EXPECT_EQ(this->keychain().deleteItems(step.service, step.account), step.status);
        break;
      case Step::removeService:
        EXPECT_EQ(this->keychain().deleteItems(step.service, std::nullopt), step.status);
        break;
    }
  }
}

// A step may use the keychain itself (nothing it needs is held while it runs).
TYPED_TEST(KeychainContract, RunsAnExclusiveStepThatUsesTheKeychain) {
  std::string data;
  // The step's own add and copy must work, and the outer call must then return success.
  EXPECT_EQ(this->keychain().runExclusively([&] {
    EXPECT_EQ(this->keychain().add("svc", "seed", "new"), S::success);
    EXPECT_EQ(this->keychain().copyMatching("svc", "seed", data), S::success);
  }),
            S::success);
  EXPECT_EQ(data, "new");
}

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  // lstat reports a link as itself, never its target. The mask keeps the permission bits plus the
  // setuid, setgid and sticky bits.
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::vector<fs::path> entriesIn(const fs::path& folder) {
  std::vector<fs::path> entries;
  // Recursive, so files inside subfolders are counted too.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries.push_back(entry.path());
  }
  return entries;
}

class FileKeychainTest : public ::testing::Test {
 protected:
  FileKeychainHolder holder_;
  // Bound after holder_ is built, since members are initialised in declaration order.
  Keychain& keychain_ = holder_.keychain();
};

TEST_F(FileKeychainTest, ItemFilesAre0600InA0700Folder) {
  struct UmaskGuard {
    // With a zero umask, default permissions would leave files wider, so the 0600 and 0700 found
    // below must come from the keychain itself.
    mode_t previous = ::umask(0);
    ~UmaskGuard() { ::umask(previous); }
  } umaskGuard;

  ASSERT_EQ(keychain_.add("com.tandrel.shared.settings", "accessToken", "secret-token"),
            S::success);
  // The update replaces the item, and the item's mode must still be 0600 afterwards.
  ASSERT_EQ(keychain_.update("com.tandrel.shared.settings", "accessToken", "newer"), S::success);
  EXPECT_EQ(modeOf(holder_.folder()), 0700u);
  // The data folder created on the way also gets 0700.
  EXPECT_EQ(modeOf(holder_.folder().parent_path()), 0700u);
  const auto entries = entriesIn(holder_.folder());
  ASSERT_EQ(entries.size(), 1u);  // no temporary file left behind
  EXPECT_EQ(modeOf(entries.front()), 0600u);
}

// Something that is no folder in the keychain folder's place (a file, a link to a folder
// elsewhere) is set aside before any call uses the folder, never followed, and said so.
TEST_F(FileKeychainTest, SomethingElseInPlaceOfTheFolderIsSetAsideAndTold) {
  std::vector<std::string> told;
  // Records each notice's text. The sink holds a reference to told, which is why it is reset at
  // the end of the test.
  setRepairNoticeSink([&told](RepairOutcome, std::string_view text) { told.emplace_back(text); });
  const fs::path elsewhere = holder_.folder().parent_path() / "elsewhere";
  const std::function<void()> damages[] = {
      [&] { std::ofstream(holder_.folder()) << "not a folder"; },
      [&] { fs::create_symlink(elsewhere, holder_.folder()); },
  };
  for (const auto& damage : damages) {
    told.clear();
    // Each round starts with an empty "elsewhere" folder, which the link case points the keychain
    // folder at.
    fs::create_directories(elsewhere);
    damage();
    std::string data;
    // The replacement folder holds no items, so the first read answers itemNotFound rather than an
    // error.
    EXPECT_EQ(keychain_.copyMatching("svc", "acct", data), S::itemNotFound);
    EXPECT_EQ(keychain_.add("svc", "acct", "v"), S::success);
    EXPECT_EQ(keychain_.copyMatching("svc", "acct", data), S::success);
    EXPECT_EQ(modeOf(holder_.folder()), 0700u);
    // "elsewhere" stays empty, so the add wrote into a new real folder and not through the link.
    EXPECT_TRUE(fs::is_empty(elsewhere));
    ASSERT_EQ(told.size(), 1u);
    // The notice must name the folder and the path it was moved to, which ends in ".damaged-" and
    // a suffix not checked here.
    EXPECT_NE(told[0].find(holder_.folder().string() + " is not a folder: set aside as " +
                           holder_.folder().string() + ".damaged-"),
              std::string::npos)
        << told[0];
    // Removes the data folder, which holds the keychain folder, what was set aside and
    // "elsewhere", so the next damage starts clean.
    fs::remove_all(holder_.folder().parent_path());
  }
  // Clears the global sink so that later notices never reach this test's destroyed vector.
  setRepairNoticeSink(nullptr);
}

TEST_F(FileKeychainTest, AFolderWithWiderModeIsMadePrivateAgain) {
  fs::create_directories(holder_.folder());
  // The folder is widened to 0755 before the keychain ever touches it.
  fs::permissions(holder_.folder(), fs::perms(0755));
  ASSERT_EQ(keychain_.add("svc", "acct", "v"), S::success);
  EXPECT_EQ(modeOf(holder_.folder()), 0700u);
}

TEST_F(FileKeychainTest, ServiceAndAccountNeverNameAPathOutsideTheFolder) {
  // These names contain "..", leading and embedded slashes, a backslash, a NUL byte and a newline,
  // and each pair must still give one readable item.
  const std::pair<std::string, std::string> names[] = {
      {"../../escape", "../x"},        {"/etc/passwd", "/"}, {".", ".."}, {"a/b", "c\\d"},
      {std::string("nul\0", 4), "\n"},
  };
  for (const auto& [service, account] : names) {
    ASSERT_EQ(keychain_.add(service, account, "v"), S::success) << service;
    std::string data;
    EXPECT_EQ(keychain_.copyMatching(service, account, data), S::success);
  }
  const auto root = holder_.folder().parent_path().parent_path();
  // Every entry under the temporary directory must be the data folder, the keychain folder, or a
  // direct child of the keychain folder. A deeper or sideways path would mean a name escaped.
  for (const auto& entry : entriesIn(root)) {
    const bool inside = entry.parent_path() == holder_.folder() || entry == holder_.folder() ||
                        entry == holder_.folder().parent_path();
    EXPECT_TRUE(inside) << entry;
  }
  // One file per pair, so no two of these pairs collide on a file name.
  EXPECT_EQ(entriesIn(holder_.folder()).size(), std::size(names));
}

TEST_F(FileKeychainTest, NamesTooLongForAFileAreRefused) {
  const std::string longName(200, 'a');
  // Names of 200 characters each are refused on both add and copy.
  EXPECT_EQ(keychain_.add(longName, longName, "v"), S::invalidParameter);
  std::string data;
  EXPECT_EQ(keychain_.copyMatching(longName, longName, data), S::invalidParameter);
}

// What stands in an item's place and is no item reads as damaged, is never followed, and goes
// when the item is deleted; the item can then be added again.
TEST_F(FileKeychainTest, SomethingElseInPlaceOfAnItemIsADamagedItemThatCanBeDeleted) {
  const fs::path outside = holder_.folder().parent_path().parent_path() / "outside.txt";
  struct Case {
    const char* name;
    std::function<void(const fs::path& item)> damage;
    S deleted;              // what deleting the item answers
    bool setAside = false;  // it cannot be deleted: it is renamed aside beside the item
  };
  const Case cases[] = {
      {"folder", [](const fs::path& item) { fs::create_directory(item); }, S::success},
      {"FIFO", [](const fs::path& item) { ASSERT_EQ(::mkfifo(item.c_str(), 0600), 0); },
       S::success},
      {"link to a file elsewhere", [&](const fs::path& item) { fs::create_symlink(outside, item); },
       S::success},
      {"dangling link", [](const fs::path& item) { fs::create_symlink("nowhere", item); },
       S::success},
      {"file over the size of an item",
       [](const fs::path& item) { std::ofstream(item) << std::string(64 * 1024 + 1, 'a'); },
       S::success},
      {"folder with something in it",
       [](const fs::path& item) { fs::create_directories(item / "inside"); }, S::success, true},
  };
  // keychainFileName gives the file name that this service and account map to, and each damage is
  // placed at exactly that name.
  const auto name = detail::keychainFileName("svc", "acct");
  ASSERT_TRUE(name.has_value());
  const fs::path item = holder_.folder() / *name;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten each round so that any change made through a followed link would show up at the
    // end.
    std::ofstream(outside) << "not an item";
    fs::create_directories(holder_.folder());
    c.damage(item);
    std::string data = "untouched";
    // Whatever stands at the item's name reads as damagedItem, and add treats it as present and
    // answers duplicateItem.
    EXPECT_EQ(keychain_.copyMatching("svc", "acct", data), S::damagedItem);
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(keychain_.add("svc", "acct", "v"), S::duplicateItem);
    EXPECT_EQ(keychain_.deleteItems("svc", "acct"), c.deleted);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(holder_.folder())) {
      // Set-aside entries keep the item's name followed by ".damaged-" and a suffix.
      if (entry.path().filename().string().starts_with(*name + ".damaged-"))
        aside.push_back(entry.path());
    }
    if (c.setAside) {
      ASSERT_EQ(aside.size(), 1U);
      // The non-empty folder was moved intact with its contents, not emptied.
      EXPECT_TRUE(fs::is_directory(aside[0] / "inside"));
    } else {
      EXPECT_TRUE(aside.empty());
    }
    if (c.deleted == S::success) {
      // Once the damaged entry is deleted, the name is free again for a normal add and read.
      EXPECT_EQ(keychain_.add("svc", "acct", "v"), S::success);
      EXPECT_EQ(keychain_.copyMatching("svc", "acct", data), S::success);
      EXPECT_EQ(data, "v");
    }
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not an item");
    // Clears the keychain folder, set-aside entries included, for the next case.
    fs::remove_all(holder_.folder());
  }
}

// Left looser by an earlier version, or with no right to read it: a read puts the folder back to
// 0700 and the item to 0600 first.
TEST_F(FileKeychainTest, AReadPutsBackTheModesOfTheFolderAndTheItem) {
  // Mode 0000 leaves the owner no right to read, so the read must restore the mode before it opens
  // the item.
  for (const mode_t itemMode : {0644, 0666, 0000}) {
    SCOPED_TRACE(itemMode);
    ASSERT_EQ(keychain_.add("svc", "acct", "v"), S::success);
    const fs::path item = holder_.folder() / *detail::keychainFileName("svc", "acct");
    ASSERT_EQ(::chmod(holder_.folder().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(item.c_str(), itemMode), 0);
    std::string data;
    EXPECT_EQ(keychain_.copyMatching("svc", "acct", data), S::success);
    EXPECT_EQ(data, "v");
    EXPECT_EQ(modeOf(holder_.folder()), 0700u);
    EXPECT_EQ(modeOf(item), 0600u);
    // Deleting the whole service leaves nothing in the way of the next round's add.
    ASSERT_EQ(keychain_.deleteItems("svc", std::nullopt), S::success);
  }
}

// A step of runExclusively holds the lock of the keychain's folder, which another open of the
// lock file (another process's, or another thread's) cannot take meanwhile.
TEST_F(FileKeychainTest, AnExclusiveStepHoldsTheFoldersLock) {
  bool ran = false;
  EXPECT_EQ(keychain_.runExclusively([&] {
    ran = true;
    // A second, separate open of the lock file. flock locks belong to the open file description,
    // so this open conflicts with the keychain's even inside the same process.
    const int other = ::open((holder_.folder() / ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // LOCK_NB makes the attempt fail at once with EWOULDBLOCK instead of waiting for the step to
    // end.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(other);
  }),
            S::success);
  EXPECT_TRUE(ran);
  EXPECT_EQ(modeOf(holder_.folder() / ".lock"), 0600u);
  // After runExclusively returns, the lock has been released and a new open can take it.
  const int after = ::open((holder_.folder() / ".lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(after, 0);
  EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0);
  ::close(after);
  // The lock file is no item of any service.
  EXPECT_EQ(keychain_.deleteItems("", std::nullopt), S::itemNotFound);
}

TEST(FileKeychainWithoutFolder, EveryCallFailsWithIoFailure) {
  // A provider that gives no folder makes every call answer ioFailure.
  FileKeychain keychain([] { return std::optional<fs::path>(); });
  std::string data;
  EXPECT_EQ(keychain.add("s", "a", "v"), S::ioFailure);
  EXPECT_EQ(keychain.copyMatching("s", "a", data), S::ioFailure);
  EXPECT_EQ(keychain.update("s", "a", "v"), S::ioFailure);
  EXPECT_EQ(keychain.deleteItems("s", std::nullopt), S::ioFailure);
  bool ran = false;
  // Without a folder, the step still runs and the call answers ioFailure.
  EXPECT_EQ(keychain.runExclusively([&] { ran = true; }), S::ioFailure);
  EXPECT_TRUE(ran);  // the step runs all the same
}

// A write that fails names the file or folder and the system's reason; a later write clears it.
TEST(FileKeychainFailureDetail, NamesWhatCouldNotBeWrittenAndWhy) {
  TemporaryDirectory root;
  // A file in place of the folder would be set aside; one in place of the data folder is left.
  const fs::path dataFolder = root.path() / "data";
  const fs::path keychainFolder = dataFolder / "keychain";
  FileKeychain keychain([&] { return std::optional<fs::path>(keychainFolder); });
  // A regular file stands where the data folder belongs, so the keychain folder cannot be created
  // under it.
  std::ofstream(dataFolder) << "a file in place of the data folder";
  EXPECT_EQ(keychain.add("s", "a", "v"), S::ioFailure);
  // The detail holds the keychain folder's path and the system's text for ENOTDIR.
  EXPECT_THAT(keychain.failureDetail(), ::testing::HasSubstr(keychainFolder.string()));
  EXPECT_THAT(keychain.failureDetail(), ::testing::HasSubstr("Not a directory"));

  fs::remove(dataFolder);
  // With the obstacle gone, the same call succeeds and the detail is empty again.
  EXPECT_EQ(keychain.add("s", "a", "v"), S::success);
  EXPECT_EQ(keychain.failureDetail(), "");
  // A new fake starts with an empty detail.
  EXPECT_EQ(FakeKeychain().failureDetail(), "");
}

TEST(SystemKeychain, KeepsItemsInTheDataFolderAcrossObjects) {
  TemporaryDirectory folder;
  testing::ScopedEnvironment environment;
  // The platform keychain takes its folder from this variable: "keychain" below the given
  // directory, as the second object's path shows.
  environment.set("ZENTAVO_DATA_DIR", (folder.path() / "app").string());

  ASSERT_EQ(systemPlatform().keychain()->add("com.tandrel.ZentavoSDK", "device-seed", "SEED"),
            S::success);
  // A separate FileKeychain over the same folder reads what the platform's keychain wrote, so
  // items persist in files rather than in an object.
  FileKeychain again([&] { return std::optional<fs::path>(folder.path() / "app" / "keychain"); });
  std::string data;
  EXPECT_EQ(again.copyMatching("com.tandrel.ZentavoSDK", "device-seed", data), S::success);
  EXPECT_EQ(data, "SEED");
  EXPECT_EQ(modeOf(folder.path() / "app" / "keychain"), 0700u);
}

TEST(FakeKeychainTest, ForcedStatusAnswersWithoutTouchingItems) {
  FakeKeychain keychain;
  // While a status is forced for add, add answers with it and stores nothing; passing nullopt
  // lifts it.
  keychain.forceStatus(FakeKeychain::Call::add, S::ioFailure);
  EXPECT_EQ(keychain.add("s", "a", "v"), S::ioFailure);
  EXPECT_EQ(keychain.itemCount(), 0u);
  keychain.forceStatus(FakeKeychain::Call::add, std::nullopt);
  EXPECT_EQ(keychain.add("s", "a", "v"), S::success);
  EXPECT_EQ(keychain.item("s", "a"), "v");
}

TEST(KeychainStatusTest, TextsAndNumbers) {
  EXPECT_EQ(toString(S::success), "success");
  EXPECT_EQ(toString(S::itemNotFound), "itemNotFound");
  EXPECT_EQ(toString(S::duplicateItem), "duplicateItem");
  // Pins the integer values of two statuses, which a cast to int exposes.
  EXPECT_EQ(static_cast<int>(S::itemNotFound), -25300);
  EXPECT_EQ(static_cast<int>(S::duplicateItem), -25299);
  EXPECT_EQ(toString(S::damagedItem), "damagedItem");
}

}  // namespace
}  // namespace zentavo::platform
