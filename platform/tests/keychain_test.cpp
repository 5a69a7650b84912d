#include "keychain_linux.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/platform/testing/fake_keychain.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
  virtual Keychain& keychain() = 0;
};

class FileKeychainHolder : public KeychainHolder {
 public:
  Keychain& keychain() override { return keychain_; }
  fs::path folder() const { return folder_.path() / "data" / "keychain"; }

 private:
  TemporaryDirectory folder_;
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
TYPED_TEST_SUITE(KeychainContract, Holders);

// One step of a scripted session: a call and the status (and data) it must give.
struct Step {
  enum Kind { add, copy, update, remove, removeService } kind;
  std::string service;
  std::string account;
  std::string data;  // written by add/update, expected from copy
  S status;
};

TYPED_TEST(KeychainContract, FollowsTheStatusRulesOfTheDevice) {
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

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::vector<fs::path> entriesIn(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries.push_back(entry.path());
  }
  return entries;
}

class FileKeychainTest : public ::testing::Test {
 protected:
  FileKeychainHolder holder_;
  Keychain& keychain_ = holder_.keychain();
};

TEST_F(FileKeychainTest, ItemFilesAre0600InA0700Folder) {
  struct UmaskGuard {
    mode_t previous = ::umask(0);
    ~UmaskGuard() { ::umask(previous); }
  } umaskGuard;

  ASSERT_EQ(keychain_.add("com.tandrel.shared.settings", "accessToken", "secret-token"),
            S::success);
  ASSERT_EQ(keychain_.update("com.tandrel.shared.settings", "accessToken", "newer"), S::success);
  EXPECT_EQ(modeOf(holder_.folder()), 0700u);
  EXPECT_EQ(modeOf(holder_.folder().parent_path()), 0700u);
  const auto entries = entriesIn(holder_.folder());
  ASSERT_EQ(entries.size(), 1u);  // no temporary file left behind
  EXPECT_EQ(modeOf(entries.front()), 0600u);
}

TEST_F(FileKeychainTest, AFolderWithWiderModeIsMadePrivateAgain) {
  fs::create_directories(holder_.folder());
  fs::permissions(holder_.folder(), fs::perms(0755));
  ASSERT_EQ(keychain_.add("svc", "acct", "v"), S::success);
  EXPECT_EQ(modeOf(holder_.folder()), 0700u);
}

TEST_F(FileKeychainTest, ServiceAndAccountNeverNameAPathOutsideTheFolder) {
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
  for (const auto& entry : entriesIn(root)) {
    const bool inside = entry.parent_path() == holder_.folder() || entry == holder_.folder() ||
                        entry == holder_.folder().parent_path();
    EXPECT_TRUE(inside) << entry;
  }
  EXPECT_EQ(entriesIn(holder_.folder()).size(), std::size(names));
}

TEST_F(FileKeychainTest, NamesTooLongForAFileAreRefused) {
  const std::string longName(200, 'a');
  EXPECT_EQ(keychain_.add(longName, longName, "v"), S::invalidParameter);
  std::string data;
  EXPECT_EQ(keychain_.copyMatching(longName, longName, data), S::invalidParameter);
}

TEST_F(FileKeychainTest, ALinkInPlaceOfAnItemIsNotFollowed) {
  fs::create_directories(holder_.folder());
  const auto name = detail::keychainFileName("svc", "acct");
  ASSERT_TRUE(name.has_value());
  fs::create_symlink("/etc/hostname", holder_.folder() / *name);
  std::string data;
  EXPECT_EQ(keychain_.copyMatching("svc", "acct", data), S::ioFailure);
  EXPECT_TRUE(data.empty());
}

TEST(FileKeychainWithoutFolder, EveryCallFailsWithIoFailure) {
  FileKeychain keychain([] { return std::optional<fs::path>(); });
  std::string data;
  EXPECT_EQ(keychain.add("s", "a", "v"), S::ioFailure);
  EXPECT_EQ(keychain.copyMatching("s", "a", data), S::ioFailure);
  EXPECT_EQ(keychain.update("s", "a", "v"), S::ioFailure);
  EXPECT_EQ(keychain.deleteItems("s", std::nullopt), S::ioFailure);
}

TEST(SystemKeychain, KeepsItemsInTheDataFolderAcrossObjects) {
  TemporaryDirectory folder;
  testing::ScopedEnvironment environment;
  environment.set("ZENTAVO_DATA_DIR", (folder.path() / "app").string());

  ASSERT_EQ(systemPlatform().keychain()->add("com.tandrel.ZentavoSDK", "device-seed", "SEED"),
            S::success);
  FileKeychain again([&] { return std::optional<fs::path>(folder.path() / "app" / "keychain"); });
  std::string data;
  EXPECT_EQ(again.copyMatching("com.tandrel.ZentavoSDK", "device-seed", data), S::success);
  EXPECT_EQ(data, "SEED");
  EXPECT_EQ(modeOf(folder.path() / "app" / "keychain"), 0700u);
}

TEST(FakeKeychainTest, ForcedStatusAnswersWithoutTouchingItems) {
  FakeKeychain keychain;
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
  EXPECT_EQ(static_cast<int>(S::itemNotFound), -25300);
  EXPECT_EQ(static_cast<int>(S::duplicateItem), -25299);
}

}  // namespace
}  // namespace zentavo::platform
