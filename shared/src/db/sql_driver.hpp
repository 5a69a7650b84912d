#pragma once
// SqlDriver: the access layer's connection to one SQLite database file. Shared (through
// std::shared_ptr) by the database object and its queries, and may be called from any number of
// threads at once.
//
// Making the driver creates the file's folder; the file itself is opened, created when missing
// and brought to its schema's version at the first statement. Journal mode WAL, busy time-out
// 5000 ms. There is one write connection, which serialises every write and every transaction
// (a transaction holds it from begin to commit), and one read connection, lent to one reader at
// a time; in WAL mode a reader does not wait for a write in progress. A statement run inside a
// transaction, on the transaction's thread, uses the transaction's connection.
//
// A file that SQLite finds is no database, or a damaged one, when it is opened (or anything
// other than a regular file in its place) is set aside beside it with its -wal and -shm files,
// never deleted, and a new file is made, with a WARNING that names both. Every other failure to
// open, create, read or write raises SqlException, whose message ends with SQLite's reason and,
// where the system gave one, the system's; a failed open is tried again at the next statement.
// Listeners of a query key (a table name) are told after a statement that changed it, or after the
// commit of the transaction around it, never while a connection is held.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "db/sql_schema.hpp"
#include "db/sql_statement.hpp"

namespace zentavo::core::db {

class SqlDriver {
 public:
  using Binder = std::function<void(SqlPreparedStatement&)>;
  using Reader = std::function<void(SqlCursor&)>;
  using Listener = std::function<void()>;
  using ListenerId = std::uint64_t;

  static constexpr int kBusyTimeoutMs = 5000;

  // Creates the folder of `file` (with any missing parents) when it does not exist. A folder
  // that cannot be created is not an error here: the first statement then fails to open the file.
  SqlDriver(std::shared_ptr<const SqlSchema> schema, std::filesystem::path file);
  ~SqlDriver();
  SqlDriver(const SqlDriver&) = delete;
  SqlDriver& operator=(const SqlDriver&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Runs one statement that returns no rows on the write connection and gives the number of rows
  // it changed. `identifier` caches the prepared statement under that key (absent: not cached);
  // `parameters` is the number of `?` in `sql`, bound by `binder`.
  std::int64_t execute(std::optional<int> identifier, std::string_view sql, int parameters,
                       const Binder& binder = nullptr);

  // Runs one query on the read connection (or the transaction's) and lets `reader` walk its rows
  // while the connection is held.
  void executeQuery(std::optional<int> identifier, std::string_view sql, const Reader& reader,
                    int parameters, const Binder& binder = nullptr);

  // Runs `body` in a transaction: committed when it returns, rolled back when it raises, and the
  // exception raised again. A transaction begun inside another one on the same thread joins it.
  void transaction(const std::function<void()>& body);

  ListenerId addListener(std::vector<std::string> queryKeys, Listener listener);
  void removeListener(ListenerId id);
  // Tells the listeners of `queryKeys` that their tables changed; inside a transaction, after its
  // commit (and not at all when it rolls back).
  void notifyListeners(const std::vector<std::string>& queryKeys);

 private:
  struct Connection;
  class Lease;
  class WriteAccess;

  Connection& openWriteConnection();
  // Opens the file on a new write connection and brings it to the schema's version; false when
  // the file, or something in the place of a companion, is no database (damage_ says why).
  bool openUnlessDamaged();
  // Sets the damaged file (or the entries in its companions' places) aside and opens a new one.
  void remakeDamaged();
  void openAndPrepare();
  static void checkIntact(Connection& connection);
  Connection& openReadConnection();
  void prepareFile(Connection& connection);
  void ensurePrepared();
  void notifyNow(const std::vector<std::string>& queryKeys);
  bool ownsWriteConnection() const;

  const std::shared_ptr<const SqlSchema> schema_;
  const std::filesystem::path file_;

  // Guards writeConnection_, inTransaction_ and pendingKeys_; writeOwner_ names the thread that
  // holds it, so that statements of a transaction's body reuse the connection.
  std::mutex writeMutex_;
  std::atomic<std::thread::id> writeOwner_;
  std::unique_ptr<Connection> writeConnection_;
  bool inTransaction_ = false;
  std::vector<std::string> pendingKeys_;
  // Why the file was found to be no database, between finding it and setting it aside.
  std::string damage_;
  // Set once the file has been opened and brought to the schema's version.
  std::atomic<bool> prepared_ = false;

  // Guards readConnection_ and lends it to one reader at a time.
  std::mutex readMutex_;
  std::unique_ptr<Connection> readConnection_;

  // Guards listeners_ and nextListenerId_.
  std::mutex listenersMutex_;
  struct Registration {
    ListenerId id;
    std::vector<std::string> queryKeys;
    std::shared_ptr<const Listener> listener;
  };
  std::vector<Registration> listeners_;
  ListenerId nextListenerId_ = 1;
};

}  // namespace zentavo::core::db
