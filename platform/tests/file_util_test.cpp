#include "file_util.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

#include <gtest/gtest.h>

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
  struct Case {
    Durability durability;
    ExistingFile existing;
    std::error_code secondResult;
    std::string content;
  };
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
    ASSERT_FALSE(writeFileAtomically(path, "first, longer", permissions, c.existing, c.durability));
    EXPECT_EQ(writeFileAtomically(path, "second", permissions, c.existing, c.durability),
              c.secondResult);
    EXPECT_EQ(readFile(path), c.content);
    EXPECT_EQ(fs::status(path).permissions(), permissions);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"defaults.json"});
  }
}

}  // namespace
}  // namespace zentavo::platform::detail
