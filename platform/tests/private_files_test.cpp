#include "zentavo/platform/private_files.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zentavo::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<fs::path> setAsideIn(const fs::path& folder, const std::string& name) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(name + ".damaged-"))
      found.push_back(entry.path());
  }
  return found;
}

// A folder under root whose entry `name` has a path of exactly `length` characters.
fs::path deepFolderFor(const fs::path& root, std::size_t nameLength, std::size_t length) {
  fs::path folder = root;
  while (folder.string().size() + 1 + nameLength + 256 < length)
    folder /= std::string(200, 'd');
  const std::size_t rest = length - nameLength - 2 - folder.string().size();
  folder /= std::string(rest, 'e');
  fs::create_directories(folder);
  return folder;
}

TEST(SetAsideTest, RenamesEntriesUnderOneFreeNameAndKeepsTheirBytes) {
  testing::TemporaryDirectory root;
  const fs::path base = root.path() / "item";
  std::ofstream(base, std::ios::binary) << "damaged bytes";
  std::ofstream(base.string() + "-wal", std::ios::binary) << "wal bytes";
  fs::permissions(base, fs::perms::owner_read);
  const std::vector<fs::path> entries{base, base.string() + "-wal"};
  const char* const suffixes[] = {"-wal", "-shm"};

  const auto first = setAside(base, entries, suffixes);
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_EQ(first->size(), 2U);
  EXPECT_THAT((*first)[0].string(),
              ::testing::MatchesRegex(".*/item\\.damaged-[0-9]{8}T[0-9]{6}Z"));
  EXPECT_EQ((*first)[1].string(), (*first)[0].string() + "-wal");
  EXPECT_EQ(bytesOf((*first)[0]), "damaged bytes");
  EXPECT_EQ(modeOf((*first)[0]), 0600U);
  EXPECT_FALSE(fs::exists(fs::symlink_status(base)));

  // Within the same second the next one takes the next number.
  fs::create_directories(base / "inside");
  const auto second = setAside(base, {base});
  ASSERT_TRUE(second.has_value()) << second.error();
  ASSERT_EQ(second->size(), 1U);
  EXPECT_TRUE(fs::is_directory((*second)[0] / "inside"));
  EXPECT_EQ(setAsideIn(root.path(), "item").size(), 3U);  // two names, one -wal
}

// The search for a free name ends: on a name too long for the system, and after a bounded
// number of taken names, with a text that says why.
TEST(SetAsideTest, TheSearchForANameEndsOnAnyErrorButNoSuchEntry) {
  testing::TemporaryDirectory root;
  const fs::path folder = deepFolderFor(root.path(), 8, 4074);
  const fs::path base = folder / "Database";
  ASSERT_EQ(base.string().size(), 4074U);
  fs::create_directories(base / "inside");
  const auto tooLong = setAside(base, {base});
  ASSERT_FALSE(tooLong.has_value());
  EXPECT_THAT(tooLong.error(), HasSubstr("File name too long"));
  EXPECT_TRUE(fs::is_directory(base / "inside"));

  // Every name of this second, and of the next, is taken.
  const fs::path item = root.path() / "item";
  std::ofstream(item) << "x";
  const auto probe = setAside(item, {item});
  ASSERT_TRUE(probe.has_value());
  const std::string stem = (*probe)[0].string();
  std::ofstream(item) << "x";
  for (int n = 2; n <= 100; ++n)
    std::ofstream(stem + "-" + std::to_string(n)) << "taken";
  const auto taken = setAside(item, {item});
  if (taken.has_value()) {
    // The clock moved on to the next second meanwhile: a name of that second was free.
    EXPECT_NE((*taken)[0].string().substr(0, stem.size()), stem);
  } else {
    EXPECT_THAT(taken.error(), HasSubstr("names taken"));
    EXPECT_TRUE(fs::exists(item));
  }
}

TEST(MakePrivateFolderSettingAsideTest, SomethingThatIsNoFolderIsSetAsideAndNeverFollowed) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& elsewhere)> put;
  };
  const Case cases[] = {
      {"file", [](const fs::path& f, const fs::path&) { std::ofstream(f) << "bytes"; }},
      {"FIFO", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"link to a folder", [](const fs::path& f, const fs::path& e) { fs::create_symlink(e, f); }},
      {"dangling link",
       [](const fs::path& f, const fs::path&) { fs::create_symlink("nowhere", f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryDirectory root;
    const fs::path data = root.path() / "data";
    const fs::path elsewhere = root.path() / "elsewhere";
    fs::create_directories(data);
    fs::create_directories(elsewhere);
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const fs::path folder = data / "keychain";
    c.put(folder, elsewhere);

    const auto made = makePrivateFolderSettingAside(folder);
    ASSERT_TRUE(made.has_value()) << made.error();
    ASSERT_TRUE(made->setAside.has_value());
    EXPECT_EQ(setAsideIn(data, "keychain"), std::vector<fs::path>{*made->setAside});
    EXPECT_FALSE(fs::is_directory(fs::symlink_status(*made->setAside)));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
    EXPECT_EQ(modeOf(folder), 0700U);
    EXPECT_EQ(modeOf(data), 0750U);  // the host's own folder is left as it is
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // The repair's lock beside the folder, never in it, private; put back when found looser.
    const fs::path lock = data / "keychain.lock";
    EXPECT_EQ(modeOf(lock), 0600U);
    EXPECT_TRUE(fs::is_empty(folder));
    fs::permissions(lock, static_cast<fs::perms>(0666));

    // A folder is left where it is.
    const auto again = makePrivateFolderSettingAside(folder);
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->setAside.has_value());
    EXPECT_EQ(modeOf(lock), 0600U);
  }
}

// Runs `check` in a child process that has given up the superuser's right to open what its mode
// forbids (as any user but root); true when it returns true there.
bool inUnprivilegedChild(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capset, &header, data) != 0)
      ::_exit(2);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A lock file left with another mode is put back to 0600, and the lock taken, also when its mode
// keeps it from being opened; a link in its place is neither followed nor changed.
TEST(PrivateFileLockTest, PutsTheLockFilesModeBackByItsPath) {
  for (const mode_t mode : {0000, 0200, 0400, 0644, 0666}) {
    SCOPED_TRACE(mode);
    testing::TemporaryDirectory root;
    const fs::path file = root.path() / ".lock";
    std::ofstream(file) << "";
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    EXPECT_TRUE(inUnprivilegedChild([&] {
      const PrivateFileLock lock(file, std::chrono::seconds(1));
      return lock.held() && modeOf(file) == 0600U;
    }));
    EXPECT_EQ(modeOf(file), 0600U);
  }
  testing::TemporaryDirectory root;
  const fs::path target = root.path() / "target";
  std::ofstream(target) << "not a lock";
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  fs::create_symlink(target, root.path() / ".lock");
  const PrivateFileLock lock(root.path() / ".lock", std::chrono::milliseconds(100));
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(modeOf(target), 0644U);
}

}  // namespace
}  // namespace zentavo::platform
