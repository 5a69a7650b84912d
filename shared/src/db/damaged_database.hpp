#pragma once
// What the SQL driver does with a database file that cannot be a database: the file (or whatever
// stands in its place) and its companions (-journal, -wal, -shm) are renamed aside in the same
// folder, never deleted, so that a new file can be made and nothing is lost. Synchronous, may
// block on the disk; safe from any thread.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zentavo::core::db {

// The suffixes of the files that SQLite keeps beside a database file.
inline constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// The database file and each companion of `file` that exists and is not a regular file (a
// folder, a FIFO, a symbolic link, ...): SQLite would fail on it, follow it or wait on it.
std::vector<std::filesystem::path> irregularEntries(const std::filesystem::path& file);

// Why the database file `file` is no SQLite database, read from its first bytes (SQLite's header
// text), without SQLite: SQLite, having opened a file that is none, deletes its -wal and -shm as
// it closes it. Nothing when there is no file, an empty one (a new database), one that starts with
// the header, or one that cannot be read here (SQLite then says why).
std::optional<std::string> foreignContent(const std::filesystem::path& file);

// Renames `entries` (the database file `file` and companions of it) aside under one new name
// that says so and when: "<file>.damaged-<UTC time>[-<n>]", a companion with its suffix after
// that. An existing name is never replaced; a regular file set aside is made 0600. Gives the new
// name of each entry, in order. Raises SqlException, with the system's reason, when one cannot
// be renamed or no free name is found (platform::setAside, whose search always ends).
std::vector<std::filesystem::path> setAside(const std::filesystem::path& file,
                                            const std::vector<std::filesystem::path>& entries);

// The database file and every companion of it that exists, in that order.
std::vector<std::filesystem::path> presentEntries(const std::filesystem::path& file);

// How long a process waits for another to end setting the file aside (a few renames and a new
// file): past it, it goes ahead without the lock, and at worst sets aside the other's new file,
// which loses nothing either.
inline constexpr std::chrono::milliseconds kSetAsideWait = std::chrono::seconds(5);

// Text for the paths, joined with ", ", for a log line.
std::string describe(const std::vector<std::filesystem::path>& paths);

}  // namespace zentavo::core::db
