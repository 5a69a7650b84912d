// A host application (zentavo-host, on the shipped library, in a child process) whose data folder
// holds something damaged where the SDK keeps a value: the access token's or the device seed's
// keychain item, or the user defaults. Whatever the damage (a folder, a FIFO, a link to a file
// elsewhere, a file far too large, random bytes, an empty file, a file nobody may read), the
// first start ends with a verdict: a key-store item that cannot be used is replaced (the token's
// with a log line; the seed's WARNING comes before the host's logging switch), the seed sent is
// the one stored afterwards and never empty, and a file behind a link is left as it was. A second
// start in the same folder ends with a verdict too.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using testbackend::Route;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

constexpr char kStoredSeed[] = "5A0C1E8E-2B7D-4C1A-9E3F-7D2B6A1C0F4E";

enum class Stored { token, seed, defaults, keychainFolder, databasesFolder };
enum class ItemDamage {
  folder,
  folderWithFiles,
  linkToFolderElsewhere,
  fifo,
  linkElsewhere,
  oversized,
  randomBytes,
  emptyFile,
  unreadable
};

struct StoredDamageCase {
  const char* name;
  Stored stored;
  ItemDamage damage;
  const char* logged;  // a line that start one logs about it, if any
};

void PrintTo(const StoredDamageCase& damage, std::ostream* out) {
  *out << damage.name;
}

constexpr char kTokenDropped[] = "The stored value of \"accessToken\" cannot be read";
constexpr char kTokenUnusable[] = "The stored access token cannot be used";

const StoredDamageCase kDamageCases[] = {
    {"TokenFolder", Stored::token, ItemDamage::folder, kTokenDropped},
    {"TokenFolderWithFiles", Stored::token, ItemDamage::folderWithFiles, kTokenDropped},
    {"TokenFifo", Stored::token, ItemDamage::fifo, kTokenDropped},
    {"TokenLinkElsewhere", Stored::token, ItemDamage::linkElsewhere, kTokenDropped},
    {"TokenOversized", Stored::token, ItemDamage::oversized, kTokenDropped},
    {"TokenRandomBytes", Stored::token, ItemDamage::randomBytes, kTokenUnusable},
    {"TokenEmpty", Stored::token, ItemDamage::emptyFile, nullptr},
    {"TokenUnreadable", Stored::token, ItemDamage::unreadable, nullptr},
    {"SeedFolder", Stored::seed, ItemDamage::folder, nullptr},
    {"SeedFolderWithFiles", Stored::seed, ItemDamage::folderWithFiles, nullptr},
    {"SeedFifo", Stored::seed, ItemDamage::fifo, nullptr},
    {"SeedLinkElsewhere", Stored::seed, ItemDamage::linkElsewhere, nullptr},
    {"SeedOversized", Stored::seed, ItemDamage::oversized, nullptr},
    {"SeedRandomBytes", Stored::seed, ItemDamage::randomBytes, nullptr},
    {"SeedEmpty", Stored::seed, ItemDamage::emptyFile, nullptr},
    {"SeedUnreadable", Stored::seed, ItemDamage::unreadable, nullptr},
    {"DefaultsFolder", Stored::defaults, ItemDamage::folder, nullptr},
    {"DefaultsFifo", Stored::defaults, ItemDamage::fifo, nullptr},
    {"DefaultsLinkElsewhere", Stored::defaults, ItemDamage::linkElsewhere, nullptr},
    {"DefaultsOversized", Stored::defaults, ItemDamage::oversized, nullptr},
    {"DefaultsRandomBytes", Stored::defaults, ItemDamage::randomBytes, nullptr},
    {"DefaultsEmpty", Stored::defaults, ItemDamage::emptyFile, nullptr},
    {"DefaultsUnreadable", Stored::defaults, ItemDamage::unreadable, nullptr},
    // The SDK's own folders replaced: set aside, and made again. Their WARNINGs may come before
    // the host's logging switch (the key store's always does).
    {"KeychainFolderAFile", Stored::keychainFolder, ItemDamage::randomBytes, nullptr},
    {"KeychainFolderAFifo", Stored::keychainFolder, ItemDamage::fifo, nullptr},
    {"KeychainFolderALink", Stored::keychainFolder, ItemDamage::linkToFolderElsewhere, nullptr},
    {"DatabasesFolderAFile", Stored::databasesFolder, ItemDamage::randomBytes, nullptr},
    {"DatabasesFolderAFifo", Stored::databasesFolder, ItemDamage::fifo, nullptr},
    {"DatabasesFolderALink", Stored::databasesFolder, ItemDamage::linkToFolderElsewhere, nullptr},
};

bool isRegularFile(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Puts the damage where file should be; a link points at elsewhere.
void damage(ItemDamage kind, const fs::path& file, const fs::path& elsewhere,
            const std::string& sane) {
  fs::create_directories(file.parent_path());
  switch (kind) {
    case ItemDamage::folder:
      fs::create_directory(file);
      break;
    case ItemDamage::folderWithFiles:
      fs::create_directories(file / "inside");
      std::ofstream(file / "inside" / "kept.txt", std::ios::binary) << sane;
      break;
    case ItemDamage::linkToFolderElsewhere:
      fs::create_symlink(elsewhere.parent_path() / "elsewhere-folder", file);
      break;
    case ItemDamage::fifo:
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      break;
    case ItemDamage::linkElsewhere:
      fs::create_symlink(elsewhere, file);
      break;
    case ItemDamage::oversized:
      std::ofstream(file, std::ios::binary) << std::string(2 * 1024 * 1024, 'A');
      break;
    case ItemDamage::randomBytes: {
      std::mt19937 random(17);
      std::string bytes(8 * 1024, '\0');
      for (auto& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
      std::ofstream(file, std::ios::binary) << bytes;
      break;
    }
    case ItemDamage::emptyFile:
      std::ofstream(file, std::ios::binary).flush();
      break;
    case ItemDamage::unreadable:
      std::ofstream(file, std::ios::binary) << sane;
      fs::permissions(file, fs::perms::none);
      break;
  }
}

// Standard output and error, log lines included.
HostRun startOnce(const testbackend::TestBackend& backend, const fs::path& dataFolder,
                  const fs::path& bundleInfo) {
  std::vector<std::string> argv = hostArguments(backend, "60");
  argv.emplace_back("--debug");
  return runHostToEnd(std::move(argv), hostEnvironment(dataFolder, bundleInfo), true);
}

class DamagedStoredValuesTest : public ::testing::TestWithParam<StoredDamageCase> {};

TEST_P(DamagedStoredValuesTest, TheFirstStartEndsWithAVerdictAndSoDoesTheNext) {
  const StoredDamageCase& c = GetParam();
  if (c.damage == ItemDamage::unreadable && ::geteuid() == 0)
    GTEST_SKIP() << "root reads a file of mode 0000";
  platform::testing::TemporaryDirectory root;
  const fs::path dataFolder = root.path() / "data";
  const fs::path bundleInfo = root.path() / "Info.json";
  const fs::path elsewhere = root.path() / "elsewhere.txt";
  writeHostBundleInfo(bundleInfo);
  std::ofstream(elsewhere, std::ios::binary) << "not the SDK's";
  fs::create_directory(root.path() / "elsewhere-folder");
  const fs::path file = c.stored == Stored::token             ? dataFolder / "keychain" / kTokenItem
                        : c.stored == Stored::seed            ? dataFolder / "keychain" / kSeedItem
                        : c.stored == Stored::keychainFolder  ? dataFolder / "keychain"
                        : c.stored == Stored::databasesFolder ? dataFolder / "databases"
                                                              : dataFolder / "defaults.json";
  const std::string sane = c.stored == Stored::token  ? "stale-token"
                           : c.stored == Stored::seed ? kStoredSeed
                                                      : "{}";
  damage(c.damage, file, elsewhere, sane);
  const std::string damagedBytes = isRegularFile(file) ? contentOf(file) : "";

  testbackend::TestBackend backend(hostBackendConfig());
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    const HostRun outcome = startOnce(backend, dataFolder, bundleInfo);
    EXPECT_THAT(outcome.lines, Contains(StartsWith("action=")));
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
        << "wait status " << outcome.status;
    if (start == 1 && c.logged != nullptr) {
      EXPECT_THAT(outcome.lines, Contains(HasSubstr(c.logged)));
    }
    if (c.stored == Stored::token) {
      // The token granted last is stored in the item's place.
      ASSERT_FALSE(backend.grantedTokens().empty());
      EXPECT_TRUE(isRegularFile(file));
      EXPECT_EQ(contentOf(file), backend.grantedTokens().back());
    }
  }

  if (c.stored == Stored::seed) {
    // Every registration sent the seed that is stored now, and never an empty one.
    ASSERT_TRUE(isRegularFile(file));
    const std::string seed = contentOf(file);
    if (c.damage == ItemDamage::unreadable) {
      EXPECT_EQ(seed, kStoredSeed);  // its mode put back, it is read as it was
    } else {
      EXPECT_THAT(seed, MatchesRegex(kUuidPattern));
    }
    const auto registrations = backend.requests(Route::Register);
    EXPECT_FALSE(registrations.empty());
    for (const auto& registration : registrations)
      EXPECT_THAT(registration.body, HasSubstr("\"" + seed + "\""));
  }
  if ((c.stored == Stored::token || c.stored == Stored::seed) && isRegularFile(file)) {
    EXPECT_EQ(modeOf(file), 0600U);
  }
  if (c.stored == Stored::keychainFolder || c.stored == Stored::databasesFolder) {
    // The folder is the SDK's own again, and holds what it keeps.
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(modeOf(file), 0700U);
    EXPECT_TRUE(isRegularFile(file / (c.stored == Stored::keychainFolder
                                          ? fs::path(kSeedItem)
                                          : fs::path("Zentavo.Database.db"))));
  }
  if (c.damage == ItemDamage::folderWithFiles || c.stored == Stored::keychainFolder ||
      c.stored == Stored::databasesFolder) {
    // What could not be removed is set aside beside it, as it was.
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
      if (entry.path().filename().string().starts_with(file.filename().string() + ".damaged-"))
        aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1U);
    if (c.damage == ItemDamage::folderWithFiles) {
      EXPECT_EQ(contentOf(aside[0] / "inside" / "kept.txt"), sane);
    }
    if (!damagedBytes.empty()) {
      EXPECT_EQ(contentOf(aside[0]), damagedBytes);
    }
  }
  EXPECT_EQ(contentOf(elsewhere), "not the SDK's");
  EXPECT_TRUE(isRegularFile(elsewhere));
  // Nothing was written through a link.
  EXPECT_TRUE(fs::is_empty(root.path() / "elsewhere-folder"));
}

INSTANTIATE_TEST_SUITE_P(ItemDamage, DamagedStoredValuesTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zentavo::reliability
