#include "detections/root/jailbreak_sandbox_detection.hpp"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace zentavo::sdk {

JailbreakSandboxDetection::JailbreakSandboxDetection(
    core::Configurations configurations, std::shared_ptr<platform::FileManager> fileManager)
    : fileManager_(std::move(fileManager)) {
  setConfigurations(std::move(configurations));
}

void JailbreakSandboxDetection::detect(core::TriggeredBy triggeredBy, Completion completion) {
  const bool aptFound = fileManager_->fileExists(std::filesystem::path(APT_DIRECTORY));

  // The write test is made whatever the folder test found. Only a write that could also be undone
  // counts as a sign; a file that stays behind does not.
  const std::filesystem::path testFile(TEST_FILE);
  bool wroteOutside = false;
  if (fileManager_->writeAtomically(testFile, TEST_CONTENT, std::nullopt).has_value()) {
    wroteOutside = fileManager_->removeItem(testFile).has_value();
  }

  completion(core::CheckResult(!aptFound && !wroteOutside, type(), std::nullopt, 0, triggeredBy));
}

}  // namespace zentavo::sdk
