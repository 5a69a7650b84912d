// A process that appends device rows as registrations do, killed with SIGKILL at random moments,
// twenty times over one data folder: after each kill the database file is whole and holds every
// row whose commit the process had reported, and the SDK still reads it afterwards.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "zentavo/platform/testing/temporary_directory.hpp"
#include "zentavo/shared/data/db/device_local_data_source_impl.hpp"
#include "zentavo/shared/db/database_driver_factory.hpp"
#include "zentavo/shared/db/zentavo_database.hpp"

extern char** environ;

namespace zentavo::reliability {
namespace {

constexpr int kRounds = 20;
// The most rows a round lets the writer report before it is killed.
constexpr int kMostRowsPerRound = 30;

// The writer's standard output, read line by line.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  ~LineReader() { ::close(fd_); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next whole line without its line feed; false at the end of the output.
  bool next(std::string& line) {
    for (;;) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      char chunk[512];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;  // a line cut short by the kill was never reported whole
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

struct Writer {
  pid_t pid = -1;
  int output = -1;
};

Writer spawnWriter(const std::filesystem::path& dataFolder) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::string program = ZENTAVO_REGISTRATION_WRITER;
  std::string folder = dataFolder.string();
  char* argv[] = {program.data(), folder.data(), nullptr};
  Writer writer;
  const int failed = ::posix_spawn(&writer.pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (failed != 0) {
    ::close(ends[0]);
    return {};
  }
  writer.output = ends[0];
  return writer;
}

struct DatabaseState {
  std::string integrity;
  std::set<std::string> identifiers;
};

// Opens the file as the next start of the SDK would (so that a left-over write-ahead log is
// replayed), checks it and reads every identifier.
DatabaseState inspect(const std::filesystem::path& file) {
  DatabaseState state;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    state.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return state;
  }
  auto each = [db](const char* sql, auto onRow) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
      return std::string(sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
      onRow(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
  };
  std::string failure = each("PRAGMA integrity_check", [&](const char* text) {
    state.integrity += state.integrity.empty() ? text : std::string("; ") + text;
  });
  if (failure.empty()) {
    failure = each("SELECT applicationBundle FROM Device",
                   [&](const char* text) { state.identifiers.insert(text ? text : "(null)"); });
  }
  if (!failure.empty())
    state.integrity += " / " + failure;
  sqlite3_close(db);
  return state;
}

TEST(KilledRegistrationsTest, DatabaseStaysWholeAndKeepsEveryReportedRow) {
  platform::testing::TemporaryDirectory dataFolder;
  const auto file = dataFolder.path() / core::db::DatabaseDriverFactory::kFolderName /
                    core::db::DatabaseDriverFactory::kFileName;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> rowsBeforeKill(0, kMostRowsPerRound);
  std::set<std::string> reported;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Writer writer = spawnWriter(dataFolder.path());
    ASSERT_GT(writer.pid, 0) << "cannot start " << ZENTAVO_REGISTRATION_WRITER;
    {
      LineReader lines(writer.output);
      std::string line;
      for (int seen = 0, target = rowsBeforeKill(random); seen < target && lines.next(line); ++seen)
        reported.insert(line);
      ::kill(writer.pid, SIGKILL);
      // What the writer reported before the kill took effect was committed as well.
      while (lines.next(line))
        reported.insert(line);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer.pid, &status, 0), writer.pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself with status " << status;

    if (!std::filesystem::exists(file)) {
      EXPECT_TRUE(reported.empty());
      continue;
    }
    const DatabaseState state = inspect(file);
    EXPECT_EQ(state.integrity, "ok");
    std::vector<std::string> lost;
    for (const auto& identifier : reported) {
      if (!state.identifiers.count(identifier))
        lost.push_back(identifier);
    }
    EXPECT_THAT(lost, ::testing::IsEmpty());
    // A kill between a commit and its report leaves at most one unreported row per round.
    EXPECT_LE(state.identifiers.size(), reported.size() + static_cast<std::size_t>(round) + 1);
  }
  EXPECT_FALSE(reported.empty());

  // The SDK's own driver opens the file as it was left and reads the newest identifier.
  auto driver = core::db::DatabaseDriverFactory(dataFolder.path()).createDriver();
  core::DeviceLocalDataSourceImpl devices(std::make_shared<core::db::ZentavoDatabase>(driver));
  auto newest = devices.getDeviceID();
  ASSERT_TRUE(newest.has_value());
  EXPECT_TRUE(inspect(file).identifiers.count(*newest));
}

}  // namespace
}  // namespace zentavo::reliability
