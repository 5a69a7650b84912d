/*
 * Files and folders live in two separate sets keyed by exact path. A write therefore needs no
 * parent folder, and a file and a folder differ only in which set holds the path. The FileManager
 * calls and the test controls share one mutex. Each call checks the injected errors first,
 * writeError_ ahead of removeError_, before it touches the tree. Removal and folder creation act
 * on every path under a prefix, while writes and existence tests look at one exact path.
 */
#pragma once

// FakeFileManager: an in-memory file tree. The test names the data folder, places files and
// folders, reads back what was written, can make every write or every removal fail, and reads
// which paths were tested for existence. Safe to use from any thread.

#include "zentavo/platform/file_manager.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zentavo::platform::testing {

class FakeFileManager final : public FileManager {
 public:
  // The content and permissions as last written. Permissions stay empty for files placed with
  // addFile, so a test can tell placed files from written ones.
  struct File {
    std::string content;
    std::optional<std::filesystem::perms> permissions;
  };

  // Passing std::nullopt makes applicationSupportDirectory() answer nothing until
  // setApplicationSupportDirectory changes it.
  explicit FakeFileManager(
      std::optional<std::filesystem::path> applicationSupport = std::filesystem::path("/fake/data"))
      : applicationSupport_(std::move(applicationSupport)) {}

  std::optional<std::filesystem::path> applicationSupportDirectory() const override {
    std::lock_guard lock(mutex_);
    return applicationSupport_;
  }

  bool fileExists(const std::filesystem::path& path) const override {
    std::lock_guard lock(mutex_);
    // The path is recorded before the lookup, so queries for missing paths are listed too.
    existenceQueries_.push_back(path);
    return files_.count(path) > 0 || directories_.count(path) > 0;
  }

  FileResult writeAtomically(const std::filesystem::path& path, std::string_view text,
                             std::optional<std::filesystem::perms> permissions) override {
    std::lock_guard lock(mutex_);
    if (writeError_) {
      return Unexpected(writeError_);
    }
    // Only a folder at the very same path stops the write. The parent folder need not exist, and
    // an existing file is replaced with the new content and permissions.
    if (directories_.count(path) > 0) {
      return Unexpected(std::make_error_code(std::errc::is_a_directory));
    }
    files_[path] = File{std::string(text), permissions};
    return {};
  }

  FileResult removeItem(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex_);
    if (writeError_) {
      return Unexpected(writeError_);
    }
    if (removeError_) {
      return Unexpected(removeError_);
    }
    // The exact path is erased from both sets first. eraseBelow then takes everything beneath it,
    // so removing /fake also erases /fake/data/a.json. The call fails only when neither step
    // erased anything.
    bool removed = files_.erase(path) + directories_.erase(path) > 0;
    removed |= eraseBelow(path);
    if (!removed) {
      return Unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return {};
  }

  FileResult createDirectories(const std::filesystem::path& path, std::filesystem::perms) override {
    std::lock_guard lock(mutex_);
    if (writeError_) {
      return Unexpected(writeError_);
    }
    // Walks from path up toward the root, adding each level: /fake/data/x adds /fake/data/x,
    // /fake/data and /fake. The root itself is never added, and a relative path is walked until it
    // is empty.
    for (auto current = path; !current.empty() && current != current.root_path();
         current = current.parent_path()) {
      // A file at any level fails the call with not_a_directory. Levels nearer the leaf have
      // already been added by then.
      if (files_.count(current) > 0) {
        return Unexpected(std::make_error_code(std::errc::not_a_directory));
      }
      directories_.insert(current);
    }
    return {};
  }

  // Test controls.
  void setApplicationSupportDirectory(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(mutex_);
    applicationSupport_ = std::move(path);
  }
  void addFile(const std::filesystem::path& path, std::string content = {}) {
    std::lock_guard lock(mutex_);
    files_[path] = File{std::move(content), std::nullopt};
  }
  void addDirectory(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    directories_.insert(path);
  }
  std::optional<File> file(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(path);
    return it == files_.end() ? std::nullopt : std::optional<File>(it->second);
  }
  // While set, every write, removal and folder creation fails with this error.
  void setWriteError(std::error_code error) {
    std::lock_guard lock(mutex_);
    writeError_ = error;
  }
  // While set, every removal fails with this error; writes go on as before.
  void setRemoveError(std::error_code error) {
    std::lock_guard lock(mutex_);
    removeError_ = error;
  }
  // The paths given to fileExists(), in order.
  std::vector<std::filesystem::path> existenceQueries() const {
    std::lock_guard lock(mutex_);
    return existenceQueries_;
  }

 private:
  bool eraseBelow(const std::filesystem::path& folder) {
    bool erased = false;
    const auto below = [&folder](const std::filesystem::path& candidate) {
      const auto relative = candidate.lexically_relative(folder);
      // A candidate lies below folder when its path relative to folder is neither empty nor starts
      // with "..". Relative to /fake, /fake/data/a gives data/a, while /other gives ../other.
      return !relative.empty() && *relative.begin() != "..";
    };
    for (auto it = files_.begin(); it != files_.end();) {
      // erase returns the next iterator, so std::next advances the loop only for kept entries.
      it = below(it->first) ? (erased = true, files_.erase(it)) : std::next(it);
    }
    for (auto it = directories_.begin(); it != directories_.end();) {
      it = below(*it) ? (erased = true, directories_.erase(it)) : std::next(it);
    }
    return erased;
  }

  mutable std::mutex mutex_;
  // All guarded by mutex_.
  std::optional<std::filesystem::path> applicationSupport_;
  std::map<std::filesystem::path, File> files_;
  std::set<std::filesystem::path> directories_;
  std::error_code writeError_;
  std::error_code removeError_;
  // mutable because the const fileExists() appends to it.
  mutable std::vector<std::filesystem::path> existenceQueries_;
};

}  // namespace zentavo::platform::testing
