// A damaged device database, met by a host application (zentavo-host, on the shipped library, in a
// child process): the database file or its -wal replaced by a folder, a FIFO, a link to elsewhere,
// an over-sized file, random bytes, an empty or a truncated file, or made unreadable. The start
// that meets it ends in time with a verdict, or with notInitialized and a log line that names the
// cause; the next start against the same back end ends with a verdict. What is set aside keeps
// its bytes, and nothing is written through a link. Also: a registration answer whose device
// identifier could not be sent as a header value is not stored, and the next start registers.

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/host_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"

namespace zentavo::reliability {
namespace {

namespace fs = std::filesystem;
using testbackend::Route;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kDatabase[] = "Zentavo.Database.db";

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string randomBytes(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes)
    byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

struct Damage {
  const char* name;
  // Spoils `file`, which the start before may or may not have left; `elsewhere` is a file
  // outside the data folder.
  std::function<void(const fs::path& file, const fs::path& elsewhere)> apply;
  // Root reads and writes whatever the mode says.
  bool needsUnprivilegedUser = false;
};

void replaceWith(const fs::path& file, const std::function<void()>& make) {
  fs::remove(file);
  make();
}

const Damage kDamages[] = {
    {"Folder",
     [](const fs::path& f, const fs::path&) { replaceWith(f, [&] { fs::create_directory(f); }); }},
    {"Fifo",
     [](const fs::path& f, const fs::path&) {
       replaceWith(f, [&] { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); });
     }},
    {"LinkToElsewhere",
     [](const fs::path& f, const fs::path& elsewhere) {
       replaceWith(f, [&] { fs::create_symlink(elsewhere, f); });
     }},
    {"OverSized",
     [](const fs::path& f, const fs::path&) {
       replaceWith(f, [&] {
         writeFile(f, randomBytes(4096));
         fs::resize_file(f, 32 * 1024 * 1024);
       });
     }},
    {"RandomBytes", [](const fs::path& f, const fs::path&) { writeFile(f, randomBytes(8192)); }},
    {"Empty", [](const fs::path& f, const fs::path&) { writeFile(f, ""); }},
    {"Truncated",
     [](const fs::path& f, const fs::path&) {
       if (!fs::exists(f))
         writeFile(f, randomBytes(8192));
       fs::resize_file(f, fs::file_size(f) / 2 + 100);
     }},
    {"ModeNone",
     [](const fs::path& f, const fs::path&) {
       if (!fs::exists(f))
         writeFile(f, "");
       fs::permissions(f, fs::perms::none);
     },
     true},
};

// The database file itself, or its -wal.
struct Target {
  const char* name;
  const char* suffix;
};

const Target kTargets[] = {{"Database", ""}, {"Wal", "-wal"}};

using DamageCase = std::tuple<Target, Damage>;

class DamagedDatabaseTest : public ::testing::TestWithParam<DamageCase> {
 protected:
  void SetUp() override {
    dataFolder_ = root_.path() / "data";
    bundleInfo_ = root_.path() / "Info.json";
    elsewhere_ = root_.path() / "elsewhere";
    writeHostBundleInfo(bundleInfo_);
    writeFile(elsewhere_, "not the SDK's");
  }

  // One start of zentavo-host with --debug: its output, standard error included, and its status.
  std::vector<std::string> start(const testbackend::TestBackend& backend, int& status) {
    const auto host = startHostWithDebug(backend, dataFolder_, bundleInfo_);
    EXPECT_TRUE(host->started()) << "cannot start " << ZENTAVO_HOST_PATH;
    std::vector<std::string> lines = host->remainingLines();
    status = host->wait();
    return lines;
  }

  // The names that the database folder holds for what was set aside.
  std::vector<fs::path> setAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dataFolder_ / "databases")) {
      if (entry.path().filename().string().starts_with(std::string(kDatabase) + ".damaged-"))
        found.push_back(entry.path());
    }
    return found;
  }

  platform::testing::TemporaryDirectory root_;
  fs::path dataFolder_;
  fs::path bundleInfo_;
  fs::path elsewhere_;
};

// Gives a file its owner's rights back, so that it can be read and removed after the test.
class RestoreMode {
 public:
  explicit RestoreMode(fs::path folder) : folder_(std::move(folder)) {}
  ~RestoreMode() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored))
      if (entry.is_regular_file(ignored))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, ignored);
  }

 private:
  fs::path folder_;
};

TEST_P(DamagedDatabaseTest, TheStartEndsInTimeAndTheNextOneGivesAVerdict) {
  const auto& [target, damage] = GetParam();
  if (damage.needsUnprivilegedUser && ::geteuid() == 0)
    GTEST_SKIP() << "running as root, who reads and writes a file of mode 0000";
  testbackend::TestBackend backend(hostBackendConfig());
  RestoreMode restore(dataFolder_);

  int status = 0;
  ASSERT_THAT(start(backend, status), Contains(StartsWith("action=")));
  const fs::path database = dataFolder_ / "databases" / kDatabase;
  if (target.suffix[0] == '\0') {
    // Every page in the file itself, none in a -wal that would stand in for a spoilt file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    fs::remove(database.string() + "-wal");
    fs::remove(database.string() + "-shm");
  }
  const fs::path file = database.string() + target.suffix;
  damage.apply(file, elsewhere_);
  const bool regular = fs::is_regular_file(fs::symlink_status(file));
  const std::string damagedBytes = regular ? bytesOf(file) : "";

  const std::vector<std::string> first = start(backend, status);
  EXPECT_TRUE(WIFEXITED(status)) << "wait status " << status;
  EXPECT_THAT(first,
              AnyOf(Contains(StartsWith("action=")), Contains(StartsWith("error=notInitialized"))));
  if (!::testing::Value(first, Contains(StartsWith("action=")))) {
    EXPECT_THAT(first, Contains(HasSubstr(kDatabase))) << "no log line names the cause";
  }

  const std::vector<std::string> second = start(backend, status);
  EXPECT_THAT(second, Contains(StartsWith("action=")));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;

  // Nothing went through the link; a database file set aside keeps its bytes.
  EXPECT_EQ(bytesOf(elsewhere_), "not the SDK's");
  for (const fs::path& aside : setAside()) {
    if (target.suffix[0] == '\0' && regular && aside.string().ends_with("Z")) {
      EXPECT_TRUE(bytesOf(aside) == damagedBytes) << aside << " changed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedDatabaseTest,
                         ::testing::Combine(::testing::ValuesIn(kTargets),
                                            ::testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

// A damaged database with its -wal and -shm (each marked), after a good run: the file that is no
// database at all, and one whose header holds but whose pages are damaged. The three go aside
// together, under one name ("<file>.damaged-<time>", "...-wal", "...-shm"), none deleted, and the
// start ends with a verdict over a new database. Each keeps its bytes (the -shm too, when SQLite
// never opened the file: SQLite rebuilds the index it holds whenever it opens the database).
struct WholeCase {
  const char* name;
  std::size_t keptHeader;  // the bytes of the good file kept at its start; the rest is spoilt
  bool shmKept;
};

void PrintTo(const WholeCase& whole, std::ostream* out) {
  *out << whole.name;
}

const WholeCase kWholeCases[] = {{"NotADatabase", 0, true}, {"DamagedPages", 4096, false}};

class DamagedDatabaseWholeTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(DamagedDatabaseWholeTest, IsSetAsideWithItsWalAndShm) {
  const WholeCase& whole = GetParam();
  const HostFolders folders;
  const fs::path& dataFolder = folders.dataFolder;
  const fs::path& bundleInfo = folders.bundleInfo;
  testbackend::TestBackend backend(hostBackendConfig());
  ASSERT_TRUE(runsToAnAction(backend, dataFolder, bundleInfo));
  const fs::path database = dataFolder / "databases" / kDatabase;
  {
    // Every page in the file itself (the connection reads it first, or it has no -wal to
    // checkpoint), so that its header and schema are those of the good file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM Device", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string good = bytesOf(database);
  ASSERT_GT(good.size(), whole.keptHeader);
  const std::string spoilt =
      good.substr(0, whole.keptHeader) + randomBytes(std::max<std::size_t>(good.size(), 8192));
  writeFile(database, spoilt);
  writeFile(database.string() + "-wal", "marked -wal " + randomBytes(4096));
  writeFile(database.string() + "-shm", "marked -shm " + randomBytes(32768));
  const std::string wal = bytesOf(database.string() + "-wal");
  const std::string shm = bytesOf(database.string() + "-shm");

  const auto host = startHostWithDebug(backend, dataFolder, bundleInfo);
  const std::vector<std::string> lines = host->remainingLines();
  EXPECT_THAT(lines, Contains(StartsWith("action=")));
  EXPECT_EQ(host->wait(), 0);

  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dataFolder / "databases")) {
    if (entry.path().filename().string().starts_with(std::string(kDatabase) + ".damaged-"))
      aside.push_back(entry.path());
  }
  std::sort(aside.begin(), aside.end());
  ASSERT_EQ(aside.size(), 3U);
  const std::string name = aside[0].string();
  EXPECT_THAT(name, ::testing::MatchesRegex(".*\\.damaged-[0-9]{8}T[0-9]{6}Z"));
  EXPECT_EQ(aside[1], fs::path(name + "-shm"));
  EXPECT_EQ(aside[2], fs::path(name + "-wal"));
  EXPECT_TRUE(bytesOf(aside[0]) == spoilt) << aside[0] << " changed";
  EXPECT_TRUE(bytesOf(aside[2]) == wal) << aside[2] << " changed";
  if (whole.shmKept) {
    EXPECT_TRUE(bytesOf(aside[1]) == shm) << aside[1] << " changed";
  }
  // One WARNING names where the three went (SQLite's verdict may take more than one line).
  EXPECT_THAT(lines, Contains(AllOf(HasSubstr("WARN"), HasSubstr("cannot be used"))));
  std::string log;
  for (const std::string& line : lines)
    log += line + "\n";
  EXPECT_THAT(log, HasSubstr("set aside as " + name + ", " + name + "-wal, " + name + "-shm"));
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedDatabaseWholeTest, ::testing::ValuesIn(kWholeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A registration answer whose identifier holds a line break: the start fails, nothing is
// stored, the log says why without the value, and the next start registers as a first start.
TEST(UnsendableDeviceIdTest, IsNotStoredAndTheNextStartGivesAVerdict) {
  platform::testing::TemporaryDirectory root;
  const fs::path dataFolder = root.path() / "data";
  const fs::path bundleInfo = root.path() / "Info.json";
  writeHostBundleInfo(bundleInfo);

  auto hostile = hostBackendConfig();
  hostile.deviceId = "dev\r\nX-Evil: 1";
  testbackend::TestBackend hostileBackend(hostile);
  const auto first = startHostWithDebug(hostileBackend, dataFolder, bundleInfo);
  const auto lines = first->remainingLines();
  EXPECT_THAT(lines, Contains("error=notInitialized"));
  std::vector<std::string> warnings;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(warnings), [](const auto& line) {
    return line.find("The device identifier received cannot be used") != std::string::npos;
  });
  EXPECT_THAT(warnings, Contains(HasSubstr("WARN")));
  EXPECT_THAT(warnings, Not(Contains(HasSubstr("X-Evil"))));
  (void)first->wait();

  testbackend::TestBackend backend(hostBackendConfig());
  const auto host = startHost(backend, dataFolder, bundleInfo);
  EXPECT_THAT(host->remainingLines(), ::testing::ElementsAre(StartsWith("action=")));
  EXPECT_EQ(host->wait(), 0);
  // Registered as a first start: with the device's own identifier, which here is empty.
  for (const auto& registration : backend.requests(Route::Register))
    EXPECT_EQ(registration.header("X-DeviceId"), "");
}

}  // namespace
}  // namespace zentavo::reliability

namespace zentavo::reliability {
namespace {

// A data folder so deep that the database's path is 4,074 characters long, with a folder in the
// database's place: no name to set it aside under fits the system's limit. The start ends in
// time with notInitialized and an ERROR that names the cause.
TEST(DamagedDatabaseLongPathTest, TheSetAsideEndsWithAnErrorThatNamesTheCause) {
  platform::testing::TemporaryDirectory root;
  const fs::path bundleInfo = root.path() / "Info.json";
  writeHostBundleInfo(bundleInfo);
  const std::string tail = std::string("/databases/") + kDatabase;
  fs::path dataFolder = root.path();
  while (dataFolder.string().size() + tail.size() + 1 + 200 < 4074)
    dataFolder /= std::string(200, 'd');
  dataFolder /= std::string(4074 - tail.size() - dataFolder.string().size() - 1, 'e');
  const fs::path database = dataFolder.string() + tail;
  ASSERT_EQ(database.string().size(), 4074U);
  fs::create_directories(database / "inside");
  writeFile(database / "inside" / "kept.txt", "kept");

  // No token needed: the key store's paths are too long as well. So the registration is
  // answered, and its store (after the exchange, with the host's logging on) meets the database.
  auto config = hostBackendConfig();
  config.clientId.clear();
  testbackend::TestBackend backend(config);
  const auto host = startHostWithDebug(backend, dataFolder, bundleInfo);
  const std::vector<std::string> lines = host->remainingLines();
  const int status = host->wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "wait status " << status;
  EXPECT_THAT(lines, Contains("error=notInitialized"));
  EXPECT_THAT(lines, Contains(AllOf(HasSubstr("ERROR"), HasSubstr("cannot be set aside"),
                                    HasSubstr("File name too long"))));
  EXPECT_EQ(bytesOf(database / "inside" / "kept.txt"), "kept");
}

// A row whose identifier holds a line break, dated in the future (a clock set back, a hand-edited
// file): no request carries it, it is removed, and every start ends with a verdict.
TEST(UnsendableStoredDeviceIdTest, AFutureRowThatCannotBeSentReachesNoRequest) {
  const HostFolders folders;
  const fs::path& dataFolder = folders.dataFolder;
  const fs::path& bundleInfo = folders.bundleInfo;
  testbackend::TestBackend backend(hostBackendConfig());
  ASSERT_TRUE(runsToAnAction(backend, dataFolder, bundleInfo));
  const fs::path database = dataFolder / "databases" / kDatabase;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO Device VALUES ('dev' || char(13, 10) || 'X-Evil: 1', "
                         "'Apple', 'm', 's', 4102444800000)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    const auto host = startHostWithDebug(backend, dataFolder, bundleInfo);
    const auto lines = host->remainingLines();
    EXPECT_THAT(lines, Contains(StartsWith("action=")));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("X-Evil"))));
    EXPECT_EQ(host->wait(), 0);
  }
  for (const auto& request : backend.requests(Route::Check))
    EXPECT_EQ(request.header("X-DeviceId"), "test-device");
  for (const auto& request : backend.requests(Route::Register))
    EXPECT_THAT(request.header("X-DeviceId"), AnyOf("", "test-device"));

  ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT count(*) FROM Device WHERE applicationBundle LIKE '%Evil%'",
                         -1, &count, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 0);
  sqlite3_finalize(count);
  sqlite3_close(db);
}

}  // namespace
}  // namespace zentavo::reliability
