#pragma once
// JailbreakDYLDSuspiciousLibrariesDetection: looks for hooking and jailbreak libraries among the
// images loaded into this process. Owned by the manager's operation list; detect() runs on worker
// threads, possibly on two at once, and touches only the immutable list and the loader.

#include <memory>
#include <string>
#include <vector>

#include "zentavo/platform/dynamic_loader.hpp"
#include "zentavo/shared/detections/root/jailbreak_dyld_suspicious_libraries_operation.hpp"

namespace zentavo::sdk {

class JailbreakDYLDSuspiciousLibrariesDetection final
    : public core::JailbreakDYLDSuspiciousLibrariesOperation {
 public:
  explicit JailbreakDYLDSuspiciousLibrariesDetection(
      core::Configurations configurations,
      std::shared_ptr<const platform::DynamicLoader> loader = platform::DynamicLoader::system());

  // The 26 texts searched for, in order, in the lower-cased image names.
  const std::vector<std::string>& suspiciousLibraries() const { return suspiciousLibraries_; }

  // Status false when some image name holds one of the texts, case-insensitively.
  void detect(core::TriggeredBy triggeredBy, Completion completion) override;

 private:
  const std::vector<std::string> suspiciousLibraries_;
  const std::shared_ptr<const platform::DynamicLoader> loader_;
};

}  // namespace zentavo::sdk
