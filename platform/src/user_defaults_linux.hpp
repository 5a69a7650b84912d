#pragma once

// The Linux user defaults: one JSON object in a file ("defaults.json" in the application's data
// folder). Each key holds an object with one member that names the value's type:
// {"integer": 42}, {"text": "..."} or {"data": "<base64>"}. An entry of any other shape reads as
// missing and is kept as it is when other keys change; a file that is not a JSON object reads as
// empty (and is replaced at the next change), a file that cannot be read makes changes fail. Every
// change reads the file, changes one key and writes the whole file atomically (mode 0600), without
// waiting for the disk; a process-wide lock orders the changes of all instances.

#include "zentavo/platform/user_defaults.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zentavo::platform::detail {

class FileUserDefaults final : public UserDefaults {
 public:
  // file names the defaults file at the moment of each call (nothing when there is no data
  // folder: reads find nothing and changes fail with no_such_file_or_directory).
  explicit FileUserDefaults(std::function<std::optional<std::filesystem::path>()> file);

  std::optional<Value> object(std::string_view key) const override;
  std::error_code set(std::string_view key, Value value) override;
  std::error_code removeObject(std::string_view key) override;
  std::string location() const override;

 private:
  std::function<std::optional<std::filesystem::path>()> file_;
};

}  // namespace zentavo::platform::detail
