/*
 * Tests ZentavoDatabase and the SqlDriver made by DatabaseDriverFactory against real files, each
 * test in a fresh temporary folder made by the fixture. The tests cover these cases: the file is
 * created on first use, the latest-row query and the round trip of every column, reopening without
 * a second create, and the on-disk format as read by the sqlite3 command-line tool. They also
 * cover transactions and table listeners, statements from many threads at once, and failures that
 * must not reveal row contents. The last group spoils the database folder, the file or its -wal,
 * and expects what was there to be set aside under a ".damaged-" name with one WARNING while a
 * working database is made anew. Looped tests call TearDown and SetUp again so that each case
 * starts from an empty folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/database_driver_factory.hpp"
#include "db/sql_exception.hpp"
#include "db/zentavo_database.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/data/entities/device_entity.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

namespace zentavo::core::db {

// Lets gtest print a Device in failure messages. It lies in namespace db, outside the anonymous
// namespace, so gtest's argument-dependent lookup can find it.
void PrintTo(const Device& device, std::ostream* out) {
  *out << device.toString();
}

namespace {

namespace fs = std::filesystem;

// Runs the sqlite3 command-line tool on `file` and gives what it printed.
std::string runSqliteTool(const fs::path& file, const std::string& sql) {
  // Both arguments are the test's own; single quotes would end the shell quoting.
  EXPECT_EQ(file.string().find('\''), std::string::npos);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(sql.find('\''), std::string::npos);
  // 2>&1 captures the tool's error messages in the output, so the pclose check can report them.
  const std::string command = "sqlite3 '" + file.string() + "' '" + sql + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    throw std::runtime_error("cannot run sqlite3");
  std::string output;
  std::array<char, 256> buffer{};
  // fgets fills at most 255 characters per call and stops at a newline, so a long line arrives in
  // pieces that are appended in order.
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
    output += buffer.data();
  // pclose gives the tool's exit status; a non-zero status shows what it printed.
  EXPECT_EQ(::pclose(pipe), 0) << output;
  return output;
}

// Stays -1 if the callback never runs. ASSERT inside the lambda leaves only the lambda, so count
// also stays -1 when no row comes.
std::int64_t countRows(SqlDriver& driver) {
  std::int64_t count = -1;
  driver.executeQuery(
      std::nullopt, "SELECT count(*) FROM Device",
      [&](SqlCursor& cursor) {
        ASSERT_TRUE(cursor.next());
        count = cursor.getLong(0).value();
      },
      0);
  return count;
}

// Counts the calls that the driver makes to the device table's schema.
class CountingSchema final : public SqlSchema {
 public:
  // Reports the real version, so a file already at that version is treated as current and neither
  // created nor migrated.
  std::int64_t version() const override { return ZentavoDatabase::Schema::kVersion; }
  void create(SqlDriver& driver) const override {
    ++creates;
    // Delegates after counting, so the table really exists and the queries work.
    ZentavoDatabase::Schema::instance()->create(driver);
  }
  // Only counts; with matching versions any call here would show a migration the tests do not
  // expect.
  void migrate(SqlDriver&, std::int64_t, std::int64_t) const override { ++migrations; }

  // Mutable atomics, because the counting methods are const and the driver may call them from any
  // thread.
  mutable std::atomic<int> creates = 0;
  mutable std::atomic<int> migrations = 0;
};

class ZentavoDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zentavo-db-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the writable buffer in place, giving each test its own
    // folder.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    supportFolder_ = pattern;
    // The path the factory is expected to use, checked against driver->file().
    file_ = supportFolder_ / "databases" / "Zentavo.Database.db";
  }
  void TearDown() override {
    std::error_code ignored;
    // Permissions are restored first because one case leaves "databases" read-only, which would
    // keep remove_all from deleting its contents. The error_code keeps teardown from throwing when
    // the folder is already gone.
    fs::permissions(supportFolder_ / "databases", fs::perms::owner_all, ignored);
    fs::remove_all(supportFolder_, ignored);
  }

  std::shared_ptr<SqlDriver> makeDriver() const {
    return DatabaseDriverFactory(supportFolder_).createDriver();
  }

  fs::path supportFolder_;
  fs::path file_;
};

TEST_F(ZentavoDatabaseTest, MakingTheDriverCreatesTheFolderAndTheFirstStatementTheFile) {
  auto driver = makeDriver();
  EXPECT_EQ(driver->file(), file_);
  EXPECT_TRUE(fs::is_directory(file_.parent_path()));
  // Making the driver creates only the folder; the file appears once the first statement runs.
  EXPECT_FALSE(fs::exists(file_));

  ZentavoDatabase database(driver);
  const auto latest = database.zentavoDatabaseQueries().getLatestDevice();
  EXPECT_EQ(latest.executeAsOneOrNull(), std::nullopt);
  EXPECT_TRUE(fs::exists(file_));
  EXPECT_EQ(countRows(*driver), 0);
  // On an empty table executeAsOne raises std::runtime_error with exactly this text, while
  // executeAsOneOrNull gives nullopt.
  try {
    latest.executeAsOne();
    FAIL() << "an empty table gave a row";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Query getLatestDevice of ZentavoDatabase.sq returned no row");
  }
}

TEST_F(ZentavoDatabaseTest, LatestDeviceIsTheRowWithTheGreatestTimestamp) {
  struct Case {
    std::vector<std::pair<std::string, std::int64_t>> rows;
    std::vector<std::string> acceptable;
  };
  // Negative timestamps compare as numbers, so 0 beats -5 and -6. With equal timestamps either row
  // is accepted, since their order is not fixed.
  const Case cases[] = {
      {{{"older", 100}, {"newer", 200}}, {"newer"}},
      {{{"newer", 200}, {"older", 100}}, {"newer"}},
      {{{"negative", -5}, {"zero", 0}, {"earlier", -6}}, {"zero"}},
      {{{"first", 300}, {"second", 300}}, {"first", "second"}},
  };
  ZentavoDatabase database(makeDriver());
  const auto& queries = database.zentavoDatabaseQueries();
  for (const Case& c : cases) {
    // The same database serves every case, so the table is emptied first.
    queries.deleteDevice();
    for (const auto& [bundle, timestamp] : c.rows) {
      queries.insertDevice(Device{bundle, "brand", "model", "seed", timestamp});
    }
    const Device latest = queries.getLatestDevice().executeAsOne();
    EXPECT_NE(std::find(c.acceptable.begin(), c.acceptable.end(), latest.applicationBundle),
              c.acceptable.end())
        << latest.toString();
  }
}

TEST_F(ZentavoDatabaseTest, RowReadBackEqualsTheRowWritten) {
  using Limits = std::numeric_limits<std::int64_t>;
  // Edge values: all-empty strings, text that looks like SQL (it must come back unchanged), both
  // int64 extremes, non-ASCII text, a newline, a tab and an embedded NUL. The length-8 constructor
  // keeps the bytes after the NUL.
  const Device rows[] = {
      {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", "Apple", "iPhone15,2", "c2VlZA==", 1700000000123},
      {"", "", "", "", 0},
      {"x'); DROP TABLE Device; --", "\"quoted\"", "?", "%s", Limits::max()},
      {"Zürich ☃", "line\nbreak", std::string("nul\0byte", 8), "tab\t", Limits::min()},
  };
  ZentavoDatabase database(makeDriver());
  const auto& queries = database.zentavoDatabaseQueries();
  for (const Device& row : rows) {
    queries.deleteDevice();
    queries.insertDevice(row);
    EXPECT_EQ(queries.getLatestDevice().executeAsOne(), row);
    // A mapper receives the five columns in table order.
    const DeviceEntity entity =
        queries
            .getLatestDevice([](std::string bundle, std::string brand, std::string model,
                                std::string seed, std::int64_t timestamp) {
              return DeviceEntity(std::move(bundle), std::move(brand), std::move(model),
                                  std::move(seed), timestamp);
            })
            .executeAsOne();
    // The mapper overload must get the same five columns in table order as the plain Device read.
    EXPECT_EQ(entity, DeviceEntity(row.applicationBundle, row.brand, row.model, row.deviceSeed,
                                   row.timestamp));
  }
}

// On the first open the counting schema sees one create; after reopening, a fresh counter sees no
// create and no migration, and both rows remain.
TEST_F(ZentavoDatabaseTest, ReopeningAFileAtVersionOneKeepsItsRowsWithoutCreatingAgain) {
  const Device rows[] = {{"first", "b", "m", "s", 1}, {"second", "b", "m", "s", 2}};
  {
    auto schema = std::make_shared<CountingSchema>();
    // Built directly on the counting schema instead of the factory's schema, so its calls can be
    // counted.
    ZentavoDatabase database(std::make_shared<SqlDriver>(schema, file_));
    for (const Device& row : rows)
      database.zentavoDatabaseQueries().insertDevice(row);
    EXPECT_EQ(schema->creates, 1);
  }
  auto schema = std::make_shared<CountingSchema>();
  auto driver = std::make_shared<SqlDriver>(schema, file_);
  ZentavoDatabase database(driver);
  EXPECT_EQ(database.zentavoDatabaseQueries().getLatestDevice().executeAsOne(), rows[1]);
  EXPECT_EQ(countRows(*driver), 2);
  EXPECT_EQ(schema->creates, 0);
  EXPECT_EQ(schema->migrations, 0);
}

// The database goes out of scope before the tool runs. The expected output shows user_version 1,
// WAL journal mode, the exact CREATE TABLE text and the rows in rowid order.
TEST_F(ZentavoDatabaseTest, FileIsWhatTheCommandLineToolReads) {
  {
    ZentavoDatabase database(makeDriver());
    database.zentavoDatabaseQueries().insertDevice({"id-1", "Apple", "iPhone15,2", "seed", 10});
    database.zentavoDatabaseQueries().insertDevice({"id-2", "Apple", "iPhone16,1", "seed", 20});
  }
  EXPECT_EQ(runSqliteTool(file_,
                          "PRAGMA user_version; PRAGMA journal_mode; "
                          "SELECT sql FROM sqlite_master; SELECT * FROM Device ORDER BY rowid;"),
            "1\n"
            "wal\n"
            "CREATE TABLE Device(\n"
            "    applicationBundle TEXT NOT NULL,\n"
            "    brand TEXT NOT NULL,\n"
            "    model TEXT NOT NULL,\n"
            "    deviceSeed TEXT NOT NULL,\n"
            "    timestamp INTEGER NOT NULL\n"
            ")\n"
            "id-1|Apple|iPhone15,2|seed|10\n"
            "id-2|Apple|iPhone16,1|seed|20\n");
}

// A listener on Device is told once per committed write: once for a plain insert and once for a
// whole transaction, after it commits. A rolled-back transaction tells no one, and its exception
// passes out unchanged.
TEST_F(ZentavoDatabaseTest, TransactionCommitsOrRollsBackAndTellsListenersAfterCommit) {
  auto driver = makeDriver();
  ZentavoDatabase database(driver);
  const auto& queries = database.zentavoDatabaseQueries();
  int told = 0;
  const auto id = driver->addListener({"Device"}, [&told] { ++told; });

  queries.insertDevice({"plain", "b", "m", "s", 1});
  EXPECT_EQ(told, 1);

  database.transaction([&] {
    queries.insertDevice({"inside", "b", "m", "s", 2});
    // The transaction reads its own write; listeners wait for the commit.
    EXPECT_EQ(queries.getLatestDevice().executeAsOne().applicationBundle, "inside");
    EXPECT_EQ(told, 1);
  });
  EXPECT_EQ(told, 2);

  // The throw inside the body rolls the insert back, leaving "inside" as the latest row and two
  // rows in total.
  EXPECT_THROW(database.transaction([&] {
    queries.insertDevice({"rolled back", "b", "m", "s", 3});
    throw std::invalid_argument("body failed");
  }),
               std::invalid_argument);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(queries.getLatestDevice().executeAsOne().applicationBundle, "inside");
  EXPECT_EQ(countRows(*driver), 2);

  // With the listener removed, the delete below leaves the count at 2.
  driver->removeListener(id);
  queries.deleteDevice();
  EXPECT_EQ(told, 2);
  EXPECT_EQ(countRows(*driver), 0);
}

// 8 writers × 25 rows must give 200 rows. The greatest timestamp is 7 × 1000 + 24 = 7024. Writers
// alternate plain inserts with one-statement transactions, while 4 readers query at the same time.
TEST_F(ZentavoDatabaseTest, StatementsFromManyThreadsAtOnceAreAllApplied) {
  constexpr int kWriters = 8;
  constexpr int kReaders = 4;
  constexpr int kRowsPerWriter = 25;
  auto driver = makeDriver();
  ZentavoDatabase database(driver);
  const auto& queries = database.zentavoDatabaseQueries();

  // Every thread starts at once, so the first statements also race to open the file.
  std::latch start(kWriters + kReaders);
  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      start.arrive_and_wait();
      for (int i = 0; i < kRowsPerWriter; ++i) {
        const Device row{"w" + std::to_string(w), "b", "m", "s", w * 1000 + i};
        try {
          if (i % 2 == 0) {
            queries.insertDevice(row);
          } else {
            database.transaction([&] { queries.insertDevice(row); });
          }
        } catch (const std::exception&) {
          // Caught per statement so that one failure does not end the thread; the total is checked
          // after the join.
          ++failures;
        }
      }
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kRowsPerWriter; ++i) {
        try {
          (void)queries.getLatestDevice().executeAsOneOrNull();
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  }
  for (auto& thread : threads)
    thread.join();

  EXPECT_EQ(failures, 0);
  EXPECT_EQ(countRows(*driver), kWriters * kRowsPerWriter);
  EXPECT_EQ(queries.getLatestDevice().executeAsOne().timestamp,
            (kWriters - 1) * 1000 + kRowsPerWriter - 1);
}

// Each case leaves a file the database cannot use, then tries twice, to show the failure repeats
// instead of being remembered or cleared. Reads always raise. Writes raise SqlException unless the
// file can still take them: the NULL-column case accepts the insert but fails the read. No error
// text may contain the row's values.
TEST_F(ZentavoDatabaseTest, UnusableFileRaisesOnEveryAttemptWithoutTheRowContents) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& file)> prepare;
    bool writeFails;
  };
  std::vector<Case> cases = {
      {"version 1 without the table",
       [](const fs::path& file) {
         fs::create_directories(file.parent_path());
         runSqliteTool(file, "PRAGMA user_version = 1; CREATE TABLE Other(x);");
       },
       true},
      {"column holding NULL",
       [](const fs::path& file) {
         fs::create_directories(file.parent_path());
         runSqliteTool(file,
                       "CREATE TABLE Device(applicationBundle TEXT, brand TEXT, model TEXT, "
                       "deviceSeed TEXT, timestamp INTEGER); "
                       "INSERT INTO Device VALUES (NULL, NULL, NULL, NULL, 1); "
                       "PRAGMA user_version = 1;");
       },
       false},
  };
  // Permissions do not hold back the superuser.
  if (::geteuid() != 0) {
    cases.push_back({"read-only folder",
                     [](const fs::path& file) {
                       fs::create_directories(file.parent_path());
                       fs::permissions(file.parent_path(),
                                       fs::perms::owner_read | fs::perms::owner_exec);
                     },
                     true});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown then SetUp give each case an empty folder; the first pass removes the folder the
    // fixture made.
    TearDown();
    SetUp();
    c.prepare(file_);
    ZentavoDatabase database(makeDriver());
    const auto& queries = database.zentavoDatabaseQueries();
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_THROW((void)queries.getLatestDevice().executeAsOneOrNull(), std::runtime_error);
      try {
        database.transaction([&] {
          queries.insertDevice({"secret-id", "b", "m", "secret-seed", 1});
        });
        // Reached only when the write went through.
        EXPECT_FALSE(c.writeFails) << "the write went through";
      } catch (const SqlException& error) {
        EXPECT_TRUE(c.writeFails) << error.what();
        const std::string message = error.what();
        // "secret" appears only in the bound values, so finding it would mean row contents leaked
        // into the message.
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
      }
    }
  }
}

// Something else in the place of the database's folder (a file, a FIFO, a link to a folder
// elsewhere) is set aside beside it, never followed, and the folder made anew, 0700.
TEST_F(ZentavoDatabaseTest, SomethingElseInPlaceOfTheFolderIsSetAside) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& folder, const fs::path& elsewhere)> prepare;
  };
  const std::vector<Case> cases = {
      {"plain file", [](const fs::path& folder, const fs::path&) { std::ofstream(folder) << "x"; }},
      {"FIFO", [](const fs::path& folder,
                  const fs::path&) { ASSERT_EQ(::mkfifo(folder.c_str(), 0600), 0); }},
      {"link to a folder elsewhere",
       [](const fs::path& folder, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere, folder);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const fs::path folder = file_.parent_path();
    // A sibling of the database folder; the link case points at it, and it must stay empty.
    const fs::path elsewhere = folder.parent_path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The parent folder already exists from SetUp; this leaves the database folder itself missing
    // until prepare puts something in its place.
    fs::create_directories(folder.parent_path());
    c.prepare(folder, elsewhere);
    auto journal = std::make_shared<testing::LogJournal>();
    // Installed only around the open and the write, so the one expected WARNING is all the journal
    // can hold.
    Log::install(std::make_shared<testing::RecordingWriter<>>("w", journal));
    ZentavoDatabase database(makeDriver());
    const auto& queries = database.zentavoDatabaseQueries();
    database.transaction([&] { queries.insertDevice({"id", "b", "m", "s", 1}); });
    Log::removeAll();
    EXPECT_EQ(queries.getLatestDevice().executeAsOne().applicationBundle, "id");
    // symlink_status, so a link that points to a folder does not pass as the folder.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
    // The new folder must be owner-only: read, write and execute for the owner, nothing for
    // others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // Still empty, so the link was never followed into the folder it points to.
    EXPECT_TRUE(fs::is_empty(elsewhere));
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder.parent_path())) {
      if (entry.path().filename().string().starts_with(folder.filename().string() + ".damaged-"))
        aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1U);
    // What was set aside is the original entry itself; for the link case that is the link, not its
    // target folder.
    EXPECT_FALSE(fs::is_directory(fs::symlink_status(aside[0])));
    // One WARNING, which names the folder and where it went.
    const auto entries = journal->entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].message.level, LogLevel::WARNING);
    EXPECT_THAT(entries[0].message.text.value_or(""),
                ::testing::AllOf(::testing::HasSubstr(folder.string() + " is not a folder"),
                                 ::testing::HasSubstr(aside[0].string())));
  }
}

// Reads the whole file as binary; a file that cannot be opened gives an empty string.
std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const std::string& bytes, std::streamoff at = 0) {
  // Opened for both reading and writing, so existing bytes outside the written range stay and the
  // write overwrites in place at `at`. Opening that way fails when the file is missing, so it is
  // then created with output only.
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  if (!out.is_open())
    out.open(file, std::ios::binary | std::ios::out);
  out.seekp(at);
  out << bytes;
}

// What a file that is no database, or anything else in its place, leaves beside it: the names
// set aside, each as the suffix after "<file>.damaged-<time>" ("" for the file itself).
std::vector<std::string> asideSuffixes(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".damaged-";
  std::vector<std::string> suffixes;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix))
      suffixes.push_back(name.substr(prefix.size() + std::string("YYYYMMDDTHHMMSSZ").size()));
  }
  std::sort(suffixes.begin(), suffixes.end());
  return suffixes;
}

fs::path asideFile(const fs::path& file, const std::string& suffix) {
  const std::string prefix = file.filename().string() + ".damaged-";
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    // Stamps end in 'Z', so suffix "" matches names ending in "Z" and "-wal" matches names ending
    // in "Z-wal". If nothing matches, the result is an empty path.
    if (name.starts_with(prefix) && name.ends_with("Z" + suffix))
      return entry.path();
  }
  return {};
}

TEST_F(ZentavoDatabaseTest, AFileThatIsNoDatabaseIsSetAsideAndANewOneMade) {
  struct Case {
    std::string name;
    // Spoils the database folder, which holds two rows already.
    std::function<void(const fs::path& file)> spoil;
    std::vector<std::string> setAside;  // suffixes, as asideSuffixes() gives them
    // 0 when the main file is set aside and a new empty database is made; 2 when only the -wal is
    // replaced, so the main file and its rows are kept.
    std::int64_t rowsAfter;
  };
  const fs::path elsewhere = supportFolder_ / "elsewhere";
  const std::vector<Case> cases = {
      {"random bytes",
       [](const fs::path& file) {
         std::string bytes(8192, '\0');
         // The bytes come from a fixed formula, so the copy set aside can be compared byte for
         // byte.
         for (std::size_t i = 0; i < bytes.size(); ++i)
           bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
         // Removed first, so the new file holds exactly these 8192 bytes and nothing of the old
         // database.
         fs::remove(file);
         writeBytes(file, bytes);
       },
       {""},
       0},
      {"truncated", [](const fs::path& file) { fs::resize_file(file, 4096 + 100); }, {""}, 0},
      // Found only when every page is read: the rows' page is spoilt, the header is sound.
      {"damaged page",
       [](const fs::path& file) { writeBytes(file, std::string(4096, 'x'), 4096); },
       {""},
       0},
      {"folder in its place",
       [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
       },
       {""},
       0},
      {"FIFO in its place",
       [](const fs::path& file) {
         fs::remove(file);
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
       },
       {""},
       0},
      {"link to a file elsewhere",
       [&elsewhere](const fs::path& file) {
         // The target's content is checked at the end to show it was neither followed nor changed.
         writeBytes(elsewhere, "elsewhere");
         fs::remove(file);
         fs::create_symlink(elsewhere, file);
       },
       {""},
       0},
      {"folder in place of the -wal",
       [](const fs::path& file) { fs::create_directory(file.string() + "-wal"); },
       {"-wal"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto journal = std::make_shared<testing::LogJournal>();
    Log::install(std::make_shared<testing::RecordingWriter<>>("w", journal));
    {
      ZentavoDatabase database(makeDriver());
      database.zentavoDatabaseQueries().insertDevice({"id-1", "b", "m", "s", 1});
      database.zentavoDatabaseQueries().insertDevice({"id-2", "b", "m", "s", 2});
    }
    // Closing the database must leave no -wal. Otherwise the spoilt main file would not hold all
    // the rows, and the -wal case's folder could not take that path.
    ASSERT_FALSE(fs::exists(file_.string() + "-wal")) << "the closed file keeps its journal";
    c.spoil(file_);
    // Which path was spoilt follows from the case's expected suffix: the file itself for "", or
    // its -wal.
    const fs::path spoilt = c.setAside.front().empty() ? file_ : fs::path(file_.string() + "-wal");
    // Taken before the open and with symlink_status, so a link is recorded as a link and can be
    // compared with the entry set aside.
    const fs::file_type type = fs::symlink_status(spoilt).type();
    const bool regular = type == fs::file_type::regular;
    // Only regular files are read: opening a FIFO for reading would block, and a folder has no
    // bytes to read.
    const std::string bytes = regular ? bytesOf(spoilt) : "";

    auto driver = makeDriver();
    // The first statement through the new driver finds the spoilt entry, sets it aside and
    // continues on a working file.
    EXPECT_EQ(countRows(*driver), c.rowsAfter);
    // A temporary ZentavoDatabase over the same driver shows the remade file also takes writes.
    ZentavoDatabase(driver).zentavoDatabaseQueries().insertDevice({"id-3", "b", "m", "s", 3});
    EXPECT_EQ(countRows(*driver), c.rowsAfter + 1);

    EXPECT_EQ(asideSuffixes(file_), c.setAside);
    const fs::path aside = asideFile(file_, c.setAside.front());
    EXPECT_EQ(fs::symlink_status(aside).type(), type);
    if (regular) {
      // Kept whole, and private.
      EXPECT_EQ(bytesOf(aside), bytes);
      // The kept copy must be readable and writable by its owner only.
      EXPECT_EQ(fs::status(aside).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write);
    }
    // Only the link case creates `elsewhere`; its unchanged content shows the link was moved aside
    // without writing through it.
    if (fs::exists(elsewhere)) {
      EXPECT_EQ(bytesOf(elsewhere), "elsewhere");
    }
    // One WARNING, which names what was set aside and where.
    Log::removeAll();
    const auto entries = journal->entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].message.level, LogLevel::WARNING);
    EXPECT_THAT(entries[0].message.text.value_or(""),
                ::testing::AllOf(::testing::HasSubstr(spoilt.string()),
                                 ::testing::HasSubstr(aside.string())));
  }
}

}  // namespace
}  // namespace zentavo::core::db
