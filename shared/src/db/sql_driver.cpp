#include "db/sql_driver.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "db/damaged_database.hpp"
#include "db/sql_exception.hpp"
#include "zentavo/platform/private_files.hpp"
#include "zentavo/shared/common/logging/log.hpp"

namespace zentavo::core::db {
namespace {

// The first line of a statement, enough to name it in a message. Statements carry `?` in place
// of every value, so their text never holds the contents of a row.
std::string nameOf(std::string_view sql) {
  return "\"" + std::string(sql.substr(0, sql.find('\n'))) + "\"";
}

// Whether a failure with `code` comes from the system (the file cannot be opened, read or
// written): its message then ends with the system's reason.
bool isSystemFailure(int code) {
  switch (code & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
    case SQLITE_READONLY:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void fail(const std::string& what, sqlite3* db, int code) {
  const char* reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  std::string message = what + ": " + reason + " (SQLite error " + std::to_string(code);
  if (const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
      error != 0 && isSystemFailure(code)) {
    message += ": " + std::error_code(error, std::generic_category()).message();
  }
  throw SqlException(message + ")", code);
}

// SQLite's own word that the file is no database, or a damaged one.
bool isDamage(int code) {
  return (code & 0xFF) == SQLITE_NOTADB || (code & 0xFF) == SQLITE_CORRUPT;
}

// The file whose lock the processes that set a damaged file aside take one at a time.
std::filesystem::path lockFileOf(const std::filesystem::path& file) {
  return file.string() + ".lock";
}

bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == ';';
  });
}

}  // namespace

// One SQLite connection with its cache of prepared statements. Used by one thread at a time: the
// holder of the driver's mutex that guards it.
struct SqlDriver::Connection {
  sqlite3* db = nullptr;
  std::unordered_map<int, sqlite3_stmt*> statements;

  explicit Connection(sqlite3* handle) : db(handle) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    for (auto& entry : statements)
      sqlite3_finalize(entry.second);
    sqlite3_close_v2(db);
  }

  sqlite3_stmt* prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, &tail);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(statement);
      fail("Cannot prepare statement " + nameOf(sql), db, rc);
    }
    const auto used = static_cast<std::size_t>(tail - sql.data());
    if (statement == nullptr || !isBlank(sql.substr(used))) {
      sqlite3_finalize(statement);
      throw SqlException("Not exactly one statement in " + nameOf(sql), SQLITE_MISUSE);
    }
    return statement;
  }
};

// A prepared statement lent for one run: taken from (or added to) the connection's cache when it
// has an identifier, made and finalised around the run otherwise; reset after the run either way.
class SqlDriver::Lease {
 public:
  Lease(Connection& connection, std::optional<int> identifier, std::string_view sql)
      : cached_(identifier.has_value()) {
    if (!cached_) {
      statement_ = connection.prepare(sql);
      return;
    }
    auto found = connection.statements.find(*identifier);
    if (found == connection.statements.end()) {
      found = connection.statements.emplace(*identifier, connection.prepare(sql)).first;
    } else if (std::string_view(sqlite3_sql(found->second)) != sql) {
      throw SqlException("Statement key " + std::to_string(*identifier) + " is taken by " +
                             nameOf(sqlite3_sql(found->second)),
                         SQLITE_MISUSE);
    }
    statement_ = found->second;
  }
  ~Lease() {
    if (cached_) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    } else {
      sqlite3_finalize(statement_);
    }
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  sqlite3_stmt* get() const { return statement_; }

  // Checks the number of parameters and lets the binder bind them.
  void bind(std::string_view sql, int parameters, const Binder& binder) {
    if (sqlite3_bind_parameter_count(statement_) != parameters) {
      throw SqlException(
          nameOf(sql) + " does not take " + std::to_string(parameters) + " parameters",
          SQLITE_RANGE);
    }
    if (binder) {
      SqlPreparedStatement prepared(statement_);
      binder(prepared);
    }
  }

 private:
  bool cached_;
  sqlite3_stmt* statement_ = nullptr;
};

// Holds the write connection for the current thread: takes the mutex, or goes on with it when
// this thread already holds it (a statement inside a transaction, or the schema while opening).
class SqlDriver::WriteAccess {
 public:
  explicit WriteAccess(SqlDriver& driver) : driver_(driver) {
    if (driver.ownsWriteConnection())
      return;
    lock_ = std::unique_lock<std::mutex>(driver.writeMutex_);
    driver.writeOwner_.store(std::this_thread::get_id());
  }
  ~WriteAccess() {
    if (lock_.owns_lock())
      driver_.writeOwner_.store(std::thread::id());
  }
  WriteAccess(const WriteAccess&) = delete;
  WriteAccess& operator=(const WriteAccess&) = delete;

  Connection& connection() { return driver_.openWriteConnection(); }

 private:
  SqlDriver& driver_;
  std::unique_lock<std::mutex> lock_;
};

namespace {

// Runs a statement of the driver's own (no parameters) to its end, ignoring any rows.
void run(sqlite3* db, sqlite3_stmt* statement, std::string_view sql) {
  int rc = sqlite3_step(statement);
  while (rc == SQLITE_ROW)
    rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE)
    fail("Cannot run statement " + nameOf(sql), db, rc);
}

}  // namespace

// ---- SqlPreparedStatement and SqlCursor -------------------------------------------------------

void SqlPreparedStatement::bindString(int index, std::optional<std::string_view> value) {
  int rc;
  if (value) {
    // A null pointer would bind NULL: an empty text must stay an empty text.
    const char* data = value->data() != nullptr ? value->data() : "";
    rc = sqlite3_bind_text64(statement_, index + 1, data, value->size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
  } else {
    rc = sqlite3_bind_null(statement_, index + 1);
  }
  if (rc != SQLITE_OK) {
    fail("Cannot bind parameter " + std::to_string(index), sqlite3_db_handle(statement_), rc);
  }
}

void SqlPreparedStatement::bindLong(int index, std::optional<std::int64_t> value) {
  const int rc = value ? sqlite3_bind_int64(statement_, index + 1, *value)
                       : sqlite3_bind_null(statement_, index + 1);
  if (rc != SQLITE_OK) {
    fail("Cannot bind parameter " + std::to_string(index), sqlite3_db_handle(statement_), rc);
  }
}

bool SqlCursor::next() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW)
    return true;
  if (rc == SQLITE_DONE)
    return false;
  fail("Cannot read rows of " + nameOf(sqlite3_sql(statement_)), sqlite3_db_handle(statement_), rc);
}

namespace {

// The column's type, raising when the index is outside the row.
int columnType(sqlite3_stmt* statement, int index) {
  if (index < 0 || index >= sqlite3_column_count(statement)) {
    throw SqlException(
        "No column " + std::to_string(index) + " in " + nameOf(sqlite3_sql(statement)),
        SQLITE_RANGE);
  }
  return sqlite3_column_type(statement, index);
}

}  // namespace

std::optional<std::string> SqlCursor::getString(int index) const {
  if (columnType(statement_, index) == SQLITE_NULL)
    return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
  if (text == nullptr) {
    sqlite3* db = sqlite3_db_handle(statement_);
    if (sqlite3_errcode(db) == SQLITE_NOMEM)
      fail("Cannot read a column", db, SQLITE_NOMEM);
    return std::string();
  }
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
}

std::optional<std::int64_t> SqlCursor::getLong(int index) const {
  if (columnType(statement_, index) == SQLITE_NULL)
    return std::nullopt;
  return sqlite3_column_int64(statement_, index);
}

// ---- SqlDriver --------------------------------------------------------------------------------

SqlDriver::SqlDriver(std::shared_ptr<const SqlSchema> schema, std::filesystem::path file)
    : schema_(std::move(schema)), file_(std::move(file)) {
  // A failure shows again, with its reason, when the first statement opens the file.
  (void)platform::makePrivateFolder(file_.parent_path());
}

SqlDriver::~SqlDriver() = default;

bool SqlDriver::ownsWriteConnection() const {
  return writeOwner_.load() == std::this_thread::get_id();
}

namespace {

std::unique_ptr<sqlite3, int (*)(sqlite3*)> openFile(const std::filesystem::path& file, int flags) {
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(handle, sqlite3_close_v2);
  if (rc != SQLITE_OK)
    fail("Cannot open database " + file.string(), handle, rc);
  sqlite3_busy_timeout(handle, SqlDriver::kBusyTimeoutMs);
  return db;
}

}  // namespace

SqlDriver::Connection& SqlDriver::openWriteConnection() {
  if (writeConnection_)
    return *writeConnection_;

  // The file holds the device seed: the folder is made (or put back) 0700 and the file 0600
  // before SQLite opens it, which gives its journal, -wal and -shm files the same mode. Those
  // that an earlier version left looser are put back too.
  // Something that is no folder in the folder's place (a file, a FIFO, a link, never followed)
  // is set aside, and the folder made anew.
  const std::filesystem::path folder = file_.parent_path();
  const auto made = platform::makePrivateFolderSettingAside(folder);
  if (!made.has_value())
    throw SqlException("Cannot create database folder " + folder.string() + ": " + made.error(), 0);
  if (made->setAside) {
    Log::warning("Database folder " + folder.string() + " is not a folder: set aside as " +
                 made->setAside->string() + "; a new folder is made");
  }
  if (!openUnlessDamaged()) {
    // One process at a time, each seeing what the one before it has done ("<file>.lock").
    const platform::PrivateFileLock lock(lockFileOf(file_), kSetAsideWait);
    if (!openUnlessDamaged())
      remakeDamaged();
  }
  prepared_.store(true);
  return *writeConnection_;
}

bool SqlDriver::openUnlessDamaged() {
  if (!irregularEntries(file_).empty())
    return false;
  if (auto foreign = foreignContent(file_)) {
    damage_ = "Cannot open database " + file_.string() + ": " + *foreign;
    return false;
  }
  try {
    openAndPrepare();
    return true;
  } catch (const SqlException& error) {
    if (!isDamage(error.code()))
      throw;
    damage_ = error.what();
    return false;
  }
}

void SqlDriver::remakeDamaged() {
  // Something else in the file's place sets aside only itself, unless it stands where the file
  // belongs: then the companions go too, so that no journal of the old file meets the new one.
  std::vector<std::filesystem::path> entries = irregularEntries(file_);
  std::string why = "not a regular file";
  if (entries.empty() || entries.front() == file_) {
    entries = presentEntries(file_);
    if (!damage_.empty())
      why = damage_;
  }
  damage_.clear();
  std::vector<std::filesystem::path> aside;
  try {
    aside = setAside(file_, entries);
  } catch (const SqlException& error) {
    Log::error("Database " + describe(entries) + " cannot be used (" + why +
               ") and cannot be set aside: " + error.what());
    throw;
  }
  if (!aside.empty()) {
    Log::warning("Database " + describe(entries) + " cannot be used (" + why + "): set aside as " +
                 describe(aside) + "; a new database is made");
  }
  openAndPrepare();
}

void SqlDriver::openAndPrepare() {
  // What cannot be made or put back here, SQLite meets and reports when it opens the file.
  (void)platform::makePrivateFile(file_);
  for (const char* companion : kCompanionSuffixes)
    (void)platform::tightenFileIfPresent(file_.string() + companion);
  (void)platform::tightenFileIfPresent(lockFileOf(file_));

  // A -wal or -shm that was there before is neither checkpointed nor deleted by the connection's
  // close until the file is found intact: a damaged file goes aside with them as they are. Those
  // that SQLite makes itself for a damaged file, it deletes as ever.
  const auto present = presentEntries(file_);
  const bool hadCompanions = std::any_of(present.begin(), present.end(),
                                         [this](const auto& entry) { return entry != file_; });
  auto connection = std::make_unique<Connection>(
      openFile(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).release());
  sqlite3_db_config(connection->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, hadCompanions ? 1 : 0,
                    static_cast<int*>(nullptr));
  try {
    constexpr std::string_view kWal = "PRAGMA journal_mode = WAL";
    {
      Lease lease(*connection, std::nullopt, kWal);
      run(connection->db, lease.get(), kWal);
    }
    checkIntact(*connection);
    sqlite3_db_config(connection->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0,
                      static_cast<int*>(nullptr));
    writeConnection_ = std::move(connection);
    prepareFile(*writeConnection_);
  } catch (const SqlException& error) {
    // Closed so that the next statement opens the file again.
    writeConnection_.reset();
    throw SqlException("Cannot open database " + file_.string() + ": " + error.what(),
                       error.code());
  } catch (...) {
    writeConnection_.reset();
    throw;
  }
}

// A damaged page shows only when a statement reads it: every page is read once here, so that a
// damaged file is found while it is opened rather than by a later statement.
void SqlDriver::checkIntact(Connection& connection) {
  constexpr std::string_view kCheck = "PRAGMA quick_check(1)";
  Lease lease(connection, std::nullopt, kCheck);
  const int rc = sqlite3_step(lease.get());
  if (rc != SQLITE_ROW)
    fail("Cannot check the file", connection.db, rc);
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(lease.get(), 0));
  if (verdict == nullptr || std::string_view(verdict) != "ok") {
    throw SqlException(
        std::string("The file is damaged: ") + (verdict != nullptr ? verdict : "no verdict"),
        SQLITE_CORRUPT);
  }
}

// Brings a file to the schema's version inside one transaction: a new file (version 0) gets the
// schema's tables, an older one is migrated, a file at the version (or newer) is left as it is.
void SqlDriver::prepareFile(Connection& connection) {
  const auto runOwn = [&connection](std::string_view sql) {
    Lease lease(connection, std::nullopt, sql);
    run(connection.db, lease.get(), sql);
  };
  runOwn("BEGIN IMMEDIATE");
  inTransaction_ = true;
  try {
    std::int64_t stored = 0;
    {
      constexpr std::string_view kVersion = "PRAGMA user_version";
      Lease lease(connection, std::nullopt, kVersion);
      const int rc = sqlite3_step(lease.get());
      if (rc != SQLITE_ROW)
        fail("Cannot read the schema version", connection.db, rc);
      stored = sqlite3_column_int64(lease.get(), 0);
    }
    const std::int64_t wanted = schema_->version();
    if (stored < wanted) {
      if (stored == 0) {
        schema_->create(*this);
      } else {
        schema_->migrate(*this, stored, wanted);
      }
      // A number of the schema's own, never outside input.
      runOwn("PRAGMA user_version = " + std::to_string(wanted));
    }
    runOwn("COMMIT");
  } catch (...) {
    sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
    pendingKeys_.clear();
    throw;
  }
  inTransaction_ = false;
  pendingKeys_.clear();
}

void SqlDriver::ensurePrepared() {
  if (prepared_.load())
    return;
  WriteAccess access(*this);
  access.connection();
}

SqlDriver::Connection& SqlDriver::openReadConnection() {
  if (readConnection_)
    return *readConnection_;
  // The write connection has made the file; this one only reads it.
  auto connection = std::make_unique<Connection>(openFile(file_, SQLITE_OPEN_READWRITE).release());
  constexpr std::string_view kQueryOnly = "PRAGMA query_only = 1";
  {
    Lease lease(*connection, std::nullopt, kQueryOnly);
    run(connection->db, lease.get(), kQueryOnly);
  }
  readConnection_ = std::move(connection);
  return *readConnection_;
}

std::int64_t SqlDriver::execute(std::optional<int> identifier, std::string_view sql, int parameters,
                                const Binder& binder) {
  WriteAccess access(*this);
  Connection& connection = access.connection();
  Lease lease(connection, identifier, sql);
  lease.bind(sql, parameters, binder);
  run(connection.db, lease.get(), sql);
  return sqlite3_changes64(connection.db);
}

void SqlDriver::executeQuery(std::optional<int> identifier, std::string_view sql,
                             const Reader& reader, int parameters, const Binder& binder) {
  const auto query = [&](Connection& connection) {
    Lease lease(connection, identifier, sql);
    lease.bind(sql, parameters, binder);
    SqlCursor cursor(lease.get());
    reader(cursor);
  };
  if (ownsWriteConnection()) {
    // Inside a transaction: read what it has written so far.
    query(openWriteConnection());
    return;
  }
  ensurePrepared();
  std::lock_guard<std::mutex> lock(readMutex_);
  query(openReadConnection());
}

void SqlDriver::transaction(const std::function<void()>& body) {
  if (ownsWriteConnection() && inTransaction_) {
    body();
    return;
  }
  std::vector<std::string> changed;
  {
    WriteAccess access(*this);
    Connection& connection = access.connection();
    const auto runOwn = [&connection](std::string_view sql) {
      Lease lease(connection, std::nullopt, sql);
      run(connection.db, lease.get(), sql);
    };
    runOwn("BEGIN IMMEDIATE");
    inTransaction_ = true;
    try {
      body();
      runOwn("COMMIT");
    } catch (...) {
      // Fails harmlessly when SQLite has already rolled the transaction back.
      sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
      inTransaction_ = false;
      pendingKeys_.clear();
      throw;
    }
    inTransaction_ = false;
    changed.swap(pendingKeys_);
  }
  notifyNow(changed);
}

SqlDriver::ListenerId SqlDriver::addListener(std::vector<std::string> queryKeys,
                                             Listener listener) {
  std::lock_guard<std::mutex> lock(listenersMutex_);
  const ListenerId id = nextListenerId_++;
  listeners_.push_back(Registration{id, std::move(queryKeys),
                                    std::make_shared<const Listener>(std::move(listener))});
  return id;
}

void SqlDriver::removeListener(ListenerId id) {
  std::lock_guard<std::mutex> lock(listenersMutex_);
  std::erase_if(listeners_, [id](const Registration& r) { return r.id == id; });
}

void SqlDriver::notifyListeners(const std::vector<std::string>& queryKeys) {
  if (ownsWriteConnection() && inTransaction_) {
    pendingKeys_.insert(pendingKeys_.end(), queryKeys.begin(), queryKeys.end());
    return;
  }
  notifyNow(queryKeys);
}

void SqlDriver::notifyNow(const std::vector<std::string>& queryKeys) {
  if (queryKeys.empty())
    return;
  std::vector<std::shared_ptr<const Listener>> toTell;
  {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    for (const Registration& registration : listeners_) {
      const bool listens = std::any_of(
          registration.queryKeys.begin(), registration.queryKeys.end(), [&](const auto& key) {
            return std::find(queryKeys.begin(), queryKeys.end(), key) != queryKeys.end();
          });
      if (listens)
        toTell.push_back(registration.listener);
    }
  }
  for (const auto& listener : toTell)
    (*listener)();
}

}  // namespace zentavo::core::db
