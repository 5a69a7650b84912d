// A process that appends device rows as registrations do, killed with SIGKILL at random moments,
// twenty times over one data folder: after each kill the database file is whole and holds every
// row whose commit the process had reported, and the SDK still reads it afterwards.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/child_process.hpp"
#include "zentavo/platform/testing/temporary_directory.hpp"
#include "zentavo/shared/testing/device_store.hpp"

namespace zentavo::reliability {
namespace {

constexpr int kRounds = 20;
// The most rows a round lets the writer report before it is killed.
constexpr int kMostRowsPerRound = 30;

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
  const auto file = core::testing::DeviceStore::databaseFile(dataFolder.path());
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> rowsBeforeKill(0, kMostRowsPerRound);
  std::set<std::string> reported;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ChildProcess writer({ZENTAVO_REGISTRATION_WRITER, dataFolder.path().string()});
    ASSERT_TRUE(writer.started()) << "cannot start " << ZENTAVO_REGISTRATION_WRITER;
    std::string line;
    for (int seen = 0, target = rowsBeforeKill(random); seen < target && writer.nextLine(line);
         ++seen)
      reported.insert(line);
    writer.killNow();
    // What the writer reported before the kill took effect was committed as well.
    for (auto& late : writer.remainingLines())
      reported.insert(std::move(late));
    const int status = writer.wait();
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
  core::testing::DeviceStore devices(dataFolder.path());
  auto newest = devices.newestIdentifier();
  ASSERT_TRUE(newest.has_value());
  EXPECT_TRUE(inspect(file).identifiers.count(*newest));
}

}  // namespace
}  // namespace zentavo::reliability
