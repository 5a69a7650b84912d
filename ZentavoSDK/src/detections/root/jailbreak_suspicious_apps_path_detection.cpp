/*
 * Reports status true only when none of the twelve application paths exists, asking the file
 * manager it was given through the shared anyPathExists() test. It keeps no state but the file
 * manager, so each detect() asks afresh.
 */
#include "detections/root/jailbreak_suspicious_apps_path_detection.hpp"

#include <optional>
#include <utility>

#include "detections/root/suspicious_paths.hpp"

namespace zentavo::sdk {

JailbreakSuspiciousAppsPathDetection::JailbreakSuspiciousAppsPathDetection(
    core::Configurations configurations, std::shared_ptr<const platform::FileManager> fileManager)
    : fileManager_(std::move(fileManager)) {
  setConfigurations(std::move(configurations));
}

void JailbreakSuspiciousAppsPathDetection::detect(core::TriggeredBy triggeredBy,
                                                  Completion completion) {
  // The first path found ends the search, and no error text is reported whichever path it was.
  const bool found = anyPathExists(*fileManager_, SUSPICIOUS_APPS_PATHS);
  completion(core::CheckResult(!found, type(), std::nullopt, 0, triggeredBy));
}

}  // namespace zentavo::sdk
