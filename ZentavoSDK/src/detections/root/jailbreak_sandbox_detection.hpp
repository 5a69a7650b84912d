#pragma once
// JailbreakSandboxDetection: tells whether the application can write outside its sandbox, or the
// package manager's state folder is there. Owned by the manager's operation list; detect() runs on
// worker threads, possibly on two at once, and holds its thread for one small write and one
// removal through the file manager.

#include <memory>
#include <string_view>

#include "zentavo/platform/file_manager.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/shared/detections/root/jailbreak_sandbox_operation.hpp"

namespace zentavo::sdk {

class JailbreakSandboxDetection final : public core::JailbreakSandboxOperation {
 public:
  static constexpr std::string_view APT_DIRECTORY = "/private/var/lib/apt";
  static constexpr std::string_view TEST_FILE = "/private/jailbreak.txt";
  static constexpr std::string_view TEST_CONTENT = "This is a JB test.";

  explicit JailbreakSandboxDetection(core::Configurations configurations,
                                     std::shared_ptr<platform::FileManager> fileManager =
                                         platform::currentPlatform().fileManager());

  // Status false when APT_DIRECTORY exists, or when TEST_FILE could be written and removed again.
  void detect(core::TriggeredBy triggeredBy, Completion completion) override;

 private:
  const std::shared_ptr<platform::FileManager> fileManager_;
};

}  // namespace zentavo::sdk
