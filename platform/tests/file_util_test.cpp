/*
 * Checks two low-level helpers. writeFileAtomically replaces or keeps a file whole in either
 * durability mode and reports failure as an error_code. readFile reads a regular file up to a byte
 * limit, and when it returns nothing it reports why through an error_code out-parameter.
 */
#include "file_util.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zentavo::platform::detail {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Without the flush to the disk, a write still replaces the file whole, or keeps it, exactly as a
// flushed one does.
TEST(WriteFileAtomicallyTest, EveryDurabilityReplacesOrKeepsTheFileWhole) {
  // Each case pairs a durability and an existing-file rule with the expected result of the second
  // write and the content left afterwards.
  struct Case {
    Durability durability;
    ExistingFile existing;
    std::error_code secondResult;
    std::string content;
  };
  // With ExistingFile::keep the second write fails with file_exists and the longer first content
  // stays intact. With replace the file becomes "second".
  const Case cases[] = {
      {Durability::flushed, ExistingFile::replace, {}, "second"},
      {Durability::atomicOnly, ExistingFile::replace, {}, "second"},
      {Durability::flushed, ExistingFile::keep, std::make_error_code(std::errc::file_exists),
       "first, longer"},
      {Durability::atomicOnly, ExistingFile::keep, std::make_error_code(std::errc::file_exists),
       "first, longer"},
  };
  for (const auto& c : cases) {
    testing::TemporaryDirectory folder;
    const auto path = folder.path() / "defaults.json";
    const auto permissions = fs::perms::owner_read | fs::perms::owner_write;
    // A default error_code converts to false, so ASSERT_FALSE means the first write succeeded.
    ASSERT_FALSE(writeFileAtomically(path, "first, longer", permissions, c.existing, c.durability));
    EXPECT_EQ(writeFileAtomically(path, "second", permissions, c.existing, c.durability),
              c.secondResult);
    EXPECT_EQ(readFile(path), c.content);
    // The permissions requested are the ones found afterwards, in both modes.
    EXPECT_EQ(fs::status(path).permissions(), permissions);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"defaults.json"});
  }
}

// What lies at the path decides what the reader gives; nothing in place of a file ever makes it
// wait (a FIFO without a writer would block a plain open for ever).
TEST(ReadFileTest, OnlyARegularFileWithinTheLimitIsRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes what lies at the path
    std::size_t limit;
    Links links;
    std::optional<std::string> content;
    std::errc error;
  };
  // Returns a maker that writes the given bytes. The bytes are captured by value because the maker
  // outlives this call.
  const auto file = [](std::string bytes) {
    return [bytes](const fs::path& path) { std::ofstream(path, std::ios::binary) << bytes; };
  };
  const auto fifo = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
  const auto folder = [](const fs::path& path) { fs::create_directory(path); };
  const auto linkToFile = [](const fs::path& path) {
    std::ofstream(path.string() + ".target") << "linked";
    fs::create_symlink(path.string() + ".target", path);
  };
  // The limit is inclusive: 20000 bytes under a limit of 20000 are read, while 20001 give
  // file_too_large. Something that exists but is no regular file gives not_supported. A link under
  // Links::refuse gives too_many_symbolic_link_levels instead of being followed.
  const Case cases[] = {
      {"regular", file("abc"), 16, Links::follow, "abc", std::errc{}},
      {"empty", file(""), 16, Links::follow, "", std::errc{}},
      {"exactly the limit", file(std::string(20000, 'x')), 20000, Links::follow,
       std::string(20000, 'x'), std::errc{}},
      {"one byte over", file(std::string(20001, 'x')), 20000, Links::follow, std::nullopt,
       std::errc::file_too_large},
      {"missing", [](const fs::path&) {}, 16, Links::follow, std::nullopt,
       std::errc::no_such_file_or_directory},
      {"fifo", fifo, 16, Links::follow, std::nullopt, std::errc::not_supported},
      {"folder", folder, 16, Links::follow, std::nullopt, std::errc::not_supported},
      {"link followed", linkToFile, 16, Links::follow, "linked", std::errc{}},
      {"link refused", linkToFile, 16, Links::refuse, std::nullopt,
       std::errc::too_many_symbolic_link_levels},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryDirectory root;
    const fs::path path = root.path() / "file";
    // Creates the case's entry, or nothing for "missing", at a fresh path in its own temporary
    // directory.
    c.make(path);
    std::error_code error;
    EXPECT_EQ(readFile(path, c.limit, error, c.links), c.content);
    // An empty std::errc marks a success case, in which the out-parameter must be left clear.
    if (c.error == std::errc{})
      EXPECT_FALSE(error) << error.message();
    else
      EXPECT_EQ(error, c.error) << error.message();
  }
}

// procfs reports a size of 0 for files that have content: the reader reads to the end instead.
TEST(ReadFileTest, ReadsAProcFileWhoseReportedSizeIsZero) {
  struct stat info {};
  ASSERT_EQ(::stat("/proc/self/status", &info), 0);
  // Confirms the premise: if procfs reported a real size, this test would not reach the zero-size
  // path.
  ASSERT_EQ(info.st_size, 0);
  const auto content = readFile("/proc/self/status");
  ASSERT_TRUE(content.has_value());
  // The status file holds a "Pid:" line with this process's id, so finding it shows the content
  // was read past the reported size.
  EXPECT_NE(content->find("Pid:\t" + std::to_string(::getpid()) + "\n"), std::string::npos);
}

}  // namespace
}  // namespace zentavo::platform::detail
