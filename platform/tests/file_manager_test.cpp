/*
 * Checks the Linux file manager on a real temporary directory. It covers how a bundle identifier
 * becomes a single folder name, how the application support directory is chosen from environment
 * variables, and how writes, existence checks, directory creation and removal behave.
 * resolveApplicationSupportDirectory is tested with an injected lookup in place of the
 * environment. LinuxFileManager is tested through ScopedEnvironment and a fixture that gives each
 * test a fresh directory. The in-memory fake file manager is held to a short set of the same
 * behaviours.
 */
#include "file_manager_linux.hpp"
#include "zentavo/platform/testing/fake_bundle.hpp"
#include "zentavo/platform/testing/fake_file_manager.hpp"
#include "zentavo/platform/testing/scoped_environment.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

namespace zentavo::platform {
namespace {

namespace fs = std::filesystem;
using detail::dataFolderName;
using detail::LinuxFileManager;
using detail::resolveApplicationSupportDirectory;
using testing::FakeBundle;
using testing::ScopedEnvironment;
using testing::TemporaryDirectory;

struct FolderNameCase {
  std::string identifier;
  std::string folder;
};

TEST(DataFolderName, IsOneSafePathSegment) {
  // Each byte outside the kept set becomes "_": the two UTF-8 bytes of "é" give "__", and an
  // embedded NUL gives one "_". A name that is empty or made only of dots is replaced by
  // "ZentavoSDK", and the result is cut to 255 bytes. "../../etc" keeps its dots because its
  // slashes are replaced, which leaves a single segment.
  const FolderNameCase cases[] = {
      {"com.acme.shop", "com.acme.shop"},
      {"com.acme-labs.shop_2", "com.acme-labs.shop_2"},
      {"", "ZentavoSDK"},
      {".", "ZentavoSDK"},
      {"..", "ZentavoSDK"},
      {"...", "ZentavoSDK"},
      {"../../etc", ".._.._etc"},
      {"com/acme", "com_acme"},
      {"com.acme shop", "com.acme_shop"},
      {std::string("a\0b", 3), "a_b"},
      {"caf\xc3\xa9", "caf__"},
      {std::string(300, 'x'), std::string(255, 'x')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dataFolderName(c.identifier), c.folder) << c.identifier;
  }
}

struct DirectoryCase {
  std::string name;
  std::map<std::string, std::string> environment;
  std::string identifier;
  std::optional<fs::path> expected;
};

TEST(ApplicationSupportDirectory, FollowsTheVariablesInOrder) {
  // ZENTAVO_DATA_DIR is used as given, with no folder name appended. Otherwise an absolute
  // XDG_DATA_HOME gets the folder name, and failing that HOME plus ".local/share" does. A relative
  // XDG_DATA_HOME is skipped as if unset. The identifier passes through dataFolderName first, so
  // ".." ends up as "ZentavoSDK".
  const DirectoryCase cases[] = {
      {"data_dir_wins",
       {{"ZENTAVO_DATA_DIR", "/srv/zentavo"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/home/u"}},
       "com.acme.shop",
       fs::path("/srv/zentavo")},
      {"xdg_data_home",
       {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}},
       "com.acme.shop",
       fs::path("/x/data/com.acme.shop")},
      {"relative_xdg_ignored",
       {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
       "com.acme.shop",
       fs::path("/home/u/.local/share/com.acme.shop")},
      {"home",
       {{"HOME", "/home/u"}},
       "com.acme.shop",
       fs::path("/home/u/.local/share/com.acme.shop")},
      {"empty_identifier", {{"HOME", "/home/u"}}, "", fs::path("/home/u/.local/share/ZentavoSDK")},
      {"unsafe_identifier", {{"XDG_DATA_HOME", "/x"}}, "..", fs::path("/x/ZentavoSDK")},
  };
  for (const auto& c : cases) {
    // Stands in for the environment by answering from the case's map, so no real variable is read
    // or changed.
    const auto lookup = [&c](const char* name) -> std::optional<std::string> {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(resolveApplicationSupportDirectory(lookup, c.identifier), c.expected) << c.name;
  }
}

TEST(ApplicationSupportDirectory, UsesTheMainBundlesIdentifier) {
  ScopedEnvironment environment;
  // ZENTAVO_DATA_DIR is unset explicitly so that a value in the runner's environment cannot win
  // over XDG_DATA_HOME.
  environment.unset("ZENTAVO_DATA_DIR").set("XDG_DATA_HOME", "/x/data");
  LinuxFileManager files(FakeBundle::withIdentity("com.acme.shop", "1.0", "1"));
  EXPECT_EQ(files.applicationSupportDirectory(), fs::path("/x/data/com.acme.shop"));
  // Changing the variable after construction changes the answer, so the directory is resolved on
  // each call rather than stored.
  environment.set("ZENTAVO_DATA_DIR", "/tmp/somewhere");
  EXPECT_EQ(files.applicationSupportDirectory(), fs::path("/tmp/somewhere"));
}

std::string readBack(const fs::path& path) {
  // Binary mode returns the bytes exactly as written, including the UTF-8 sequence.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

fs::perms permissionsOf(const fs::path& path) {
  // Keeps only the bits within fs::perms::mask, so comparisons see nothing but permission bits.
  return fs::status(path).permissions() & fs::perms::mask;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no set order, so names are sorted before being compared to a list.
  std::sort(names.begin(), names.end());
  return names;
}

class LinuxFileManagerTest : public ::testing::Test {
 protected:
  TemporaryDirectory folder_;
  // Each test gets a new temporary directory and a manager over a default fake bundle.
  LinuxFileManager files_{std::make_shared<FakeBundle>()};
};

TEST_F(LinuxFileManagerTest, WriteAtomicallyReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  const auto path = folder_.path() / "defaults.json";
  const std::string text = "{\"k\":\"caf\xc3\xa9\"}";
  // The first content is longer than the second, so a write that reused the file without
  // truncating it would leave a tail behind.
  ASSERT_TRUE(files_.writeAtomically(path, "old content that is longer", std::nullopt).has_value());
  ASSERT_TRUE(files_.writeAtomically(path, text, std::nullopt).has_value());
  EXPECT_EQ(readBack(path), text);
  // The folder must hold only the target, which shows that no temporary file from the replacement
  // remains.
  EXPECT_EQ(namesIn(folder_.path()), std::vector<std::string>{"defaults.json"});
}

TEST_F(LinuxFileManagerTest, WriteAtomicallyGivesExactlyTheRequestedPermissions) {
  struct UmaskGuard {
    // Sets umask 0077 for this test and restores the previous mask when the guard is destroyed,
    // even if an assertion returns early.
    mode_t previous = ::umask(0077);
    ~UmaskGuard() { ::umask(previous); }
  } umaskGuard;
  const auto path = folder_.path() / "item";
  ASSERT_TRUE(
      files_
          .writeAtomically(path, "x",
                           fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
          .has_value());
  // 0640 survives the 0077 umask, so explicit permissions are applied exactly rather than filtered
  // by it.
  EXPECT_EQ(permissionsOf(path), fs::perms(0640));
  ASSERT_TRUE(files_.writeAtomically(path, "y", std::nullopt).has_value());
  EXPECT_EQ(permissionsOf(path), fs::perms(0600));  // 0666 less the umask
}

TEST_F(LinuxFileManagerTest, WriteAtomicallyFailsWithoutTouchingAnything) {
  // A missing parent folder fails with no_such_file_or_directory instead of being created.
  EXPECT_EQ(files_.writeAtomically(folder_.path() / "missing" / "file", "x", std::nullopt).error(),
            std::errc::no_such_file_or_directory);
  fs::create_directory(folder_.path() / "folder");
  // A directory at the target path makes the write fail. The checks below show the directory stays
  // in place and no stray file appears.
  EXPECT_FALSE(files_.writeAtomically(folder_.path() / "folder", "x", std::nullopt).has_value());
  EXPECT_TRUE(fs::is_directory(folder_.path() / "folder"));
  EXPECT_EQ(namesIn(folder_.path()), std::vector<std::string>{"folder"});
}

TEST_F(LinuxFileManagerTest, FileExistsFollowsLinks) {
  const auto file = folder_.path() / "file";
  ASSERT_TRUE(files_.writeAtomically(file, "", std::nullopt).has_value());
  // One link points at a real file; the other points at a name that is never created.
  fs::create_symlink(file, folder_.path() / "link");
  fs::create_symlink(folder_.path() / "gone", folder_.path() / "dangling");

  EXPECT_TRUE(files_.fileExists(file));
  EXPECT_TRUE(files_.fileExists(folder_.path()));
  EXPECT_TRUE(files_.fileExists(folder_.path() / "link"));
  // A dangling link counts as absent, because existence is judged by the link's target.
  EXPECT_FALSE(files_.fileExists(folder_.path() / "dangling"));
  EXPECT_FALSE(files_.fileExists(folder_.path() / "absent"));
}

TEST_F(LinuxFileManagerTest, CreateDirectoriesGivesEachNewFolderThePermissions) {
  const auto deep = folder_.path() / "a" / "b";
  // Both the intermediate "a" and the leaf "b" are new, and each gets 0700.
  ASSERT_TRUE(files_.createDirectories(deep, fs::perms::owner_all).has_value());
  EXPECT_EQ(permissionsOf(folder_.path() / "a"), fs::perms(0700));
  EXPECT_EQ(permissionsOf(deep), fs::perms(0700));
  EXPECT_TRUE(
      files_.createDirectories(deep, fs::perms::owner_all).has_value());  // existing: success

  ASSERT_TRUE(files_.writeAtomically(folder_.path() / "plain", "", std::nullopt).has_value());
  // A regular file in the middle of the path gives not_a_directory.
  EXPECT_EQ(
      files_.createDirectories(folder_.path() / "plain" / "sub", fs::perms::owner_all).error(),
      std::errc::not_a_directory);
}

TEST_F(LinuxFileManagerTest, RemoveItemRemovesFilesFoldersAndLinksButNotTheirTargets) {
  const auto target = folder_.path() / "target";
  ASSERT_TRUE(files_.writeAtomically(target, "keep", std::nullopt).has_value());
  fs::create_symlink(target, folder_.path() / "link");
  ASSERT_TRUE(
      files_.createDirectories(folder_.path() / "tree" / "sub", fs::perms::owner_all).has_value());
  ASSERT_TRUE(
      files_.writeAtomically(folder_.path() / "tree" / "sub" / "f", "", std::nullopt).has_value());

  // Removing the link leaves its target. Removing "tree" takes its subfolder and file with it.
  EXPECT_TRUE(files_.removeItem(folder_.path() / "link").has_value());
  EXPECT_TRUE(files_.removeItem(folder_.path() / "tree").has_value());
  EXPECT_EQ(namesIn(folder_.path()), std::vector<std::string>{"target"});
  // A second removal of the same path reports no_such_file_or_directory rather than success.
  EXPECT_EQ(files_.removeItem(folder_.path() / "tree").error(),
            std::errc::no_such_file_or_directory);
}

TEST(FakeFileManagerTest, KeepsFilesInMemoryAndFailsOnRequest) {
  testing::FakeFileManager files;
  // The fake's application support directory is fixed at "/fake/data".
  EXPECT_EQ(files.applicationSupportDirectory(), fs::path("/fake/data"));
  ASSERT_TRUE(files.createDirectories("/fake/data/keychain", fs::perms::owner_all).has_value());
  // Creating "/fake/data/keychain" also makes its parent exist.
  EXPECT_TRUE(files.fileExists("/fake/data"));
  ASSERT_TRUE(files.writeAtomically("/fake/data/keychain/item", "v", fs::perms(0600)).has_value());
  EXPECT_EQ(files.file("/fake/data/keychain/item")->content, "v");

  // Every write fails with the stored error until an empty error_code clears it.
  files.setWriteError(std::make_error_code(std::errc::no_space_on_device));
  EXPECT_EQ(files.writeAtomically("/fake/data/other", "v", std::nullopt).error(),
            std::errc::no_space_on_device);
  files.setWriteError({});

  // Removing a folder removes what lies below it. Removing it again gives
  // no_such_file_or_directory.
  EXPECT_TRUE(files.removeItem("/fake/data").has_value());
  EXPECT_FALSE(files.fileExists("/fake/data/keychain/item"));
  EXPECT_EQ(files.removeItem("/fake/data").error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace zentavo::platform
