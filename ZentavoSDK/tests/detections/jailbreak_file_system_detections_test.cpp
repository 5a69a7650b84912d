/*
 * Checks three file-system detections: two that ask whether any of a fixed list of paths exists,
 * and one that tries to write and then remove a file outside the sandbox. The fake file manager
 * records every existence query in order, so the path tests check both the status and that the
 * detection asks in list order and stops at the first path that exists. The sandbox test sets the
 * apt folder and the write and removal errors case by case, and checks which file is left behind.
 * A last test runs the detections on the real file system and passes over any case whose
 * precondition this machine does not meet.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "detections/root/jailbreak_sandbox_detection.hpp"
#include "detections/root/jailbreak_suspicious_apps_path_detection.hpp"
#include "detections/root/jailbreak_suspicious_system_paths_detection.hpp"
#include "tests/detections/run_detection.hpp"
#include "zentavo/platform/testing/fake_file_manager.hpp"

namespace zentavo::sdk {
namespace {

namespace fs = std::filesystem;
using core::CheckType;
using core::TriggeredBy;
using platform::testing::FakeFileManager;
using sdk::testing::expectedResult;
using sdk::testing::runDetection;

// The exact order in which the system-paths detection asks. The apt folder appears with and
// without a trailing slash; the two compare unequal as fs::path, so both queries are expected.
const std::vector<fs::path> kSystemPaths = {
    "/Library/MobileSubstrate/DynamicLibraries/LiveClock.plist",
    "/Library/MobileSubstrate/DynamicLibraries/Veency.plist",
    "/private/var/lib/apt",
    "/private/var/lib/apt/",
    "/private/var/lib/cydia",
    "/private/var/mobile/Library/SBSettings/Themes",
    "/private/var/stash",
    "/private/var/tmp/cydia.log",
    "/System/Library/LaunchDaemons/com.ikey.bbot.plist",
    "/System/Library/LaunchDaemons/com.saurik.Cydia.Startup.plist",
    "/usr/bin/sshd",
    "/usr/libexec/sftp-server",
    "/usr/sbin/sshd",
    "/etc/apt",
    "/bin/bash",
    "/Library/MobileSubstrate/MobileSubstrate.dylib",
};

const std::vector<fs::path> kAppPaths = {
    "/Applications/Cydia.app",   "/Applications/blackra1n.app",     "/Applications/FakeCarrier.app",
    "/Applications/Icy.app",     "/Applications/IntelliScreen.app", "/Applications/MxTube.app",
    "/Applications/RockApp.app", "/Applications/SBSettings.app",    "/Applications/WinterBoard.app",
    "/Applications/Sileo.app",   "/Applications/Zebra.app",         "/Applications/Installer.app",
};

// Any type other than the system-paths one gives the apps detection.
std::unique_ptr<core::CheckOperation> makePathDetection(
    CheckType type, std::shared_ptr<const platform::FileManager> files) {
  if (type == CheckType::JAILBREAK_SUSPICIOUS_SYSTEM_PATHS)
    return std::make_unique<JailbreakSuspiciousSystemPathsDetection>(core::Configurations{},
                                                                     std::move(files));
  return std::make_unique<JailbreakSuspiciousAppsPathDetection>(core::Configurations{},
                                                                std::move(files));
}

TEST(JailbreakPathDetectionsTest, AskInOrderAndStopAtTheFirstPathThatExists) {
  struct Case {
    CheckType type;
    // A reference to one of the lists above, which outlive every case.
    const std::vector<fs::path>& paths;
  };
  const Case cases[] = {
      {CheckType::JAILBREAK_SUSPICIOUS_SYSTEM_PATHS, kSystemPaths},
      {CheckType::JAILBREAK_SUSPICIOUS_APPS_PATH, kAppPaths},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(core::toString(c.type));
    {
      SCOPED_TRACE("none exists");
      auto files = std::make_shared<FakeFileManager>();
      const auto detection = makePathDetection(c.type, files);
      EXPECT_EQ(runDetection(*detection, TriggeredBy::INIT),
                expectedResult(true, c.type, TriggeredBy::INIT));
      // With nothing present, every path is asked exactly once, in list order.
      EXPECT_EQ(files->existenceQueries(), c.paths);
    }
    for (std::size_t index = 0; index < c.paths.size(); ++index) {
      SCOPED_TRACE(c.paths[index].string());
      auto files = std::make_shared<FakeFileManager>();
      // A directory counts as existing. The last path is also added as a file, so the cases before
      // it show that the scan stops at the first hit: for index 2 only the first three paths are
      // asked.
      files->addDirectory(c.paths[index]);
      files->addFile(c.paths.back());
      const auto detection = makePathDetection(c.type, files);
      EXPECT_EQ(runDetection(*detection, TriggeredBy::INIT),
                expectedResult(false, c.type, TriggeredBy::INIT));
      EXPECT_EQ(files->existenceQueries(),
                std::vector<fs::path>(c.paths.begin(), c.paths.begin() + index + 1));
    }
  }
}

// From the table: with the apt folder present the status is false however the write ends; without
// it, only a write followed by a successful removal gives false. The file stays only when it was
// written and its removal failed.
TEST(JailbreakSandboxDetectionTest, StatusFollowsTheFolderTheWriteAndTheRemoval) {
  struct Case {
    const char* name;
    bool aptExists;
    bool writeFails;
    bool removalFails;
    bool status;
    bool fileStays;
  };
  const Case cases[] = {
      {"no folder, write refused", false, true, false, true, false},
      {"no folder, written and removed", false, false, false, false, false},
      {"no folder, written but not removed", false, false, true, true, true},
      {"folder, write refused", true, true, false, false, false},
      {"folder, written and removed", true, false, false, false, false},
      {"folder, written but not removed", true, false, true, false, true},
  };
  // The same error is used for a refused write and a refused removal.
  const std::error_code refused = std::make_error_code(std::errc::permission_denied);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto files = std::make_shared<FakeFileManager>();
    if (c.aptExists)
      files->addDirectory("/private/var/lib/apt");
    if (c.writeFails)
      files->setWriteError(refused);
    if (c.removalFails)
      files->setRemoveError(refused);
    // The configuration map plays no part in the result.
    JailbreakSandboxDetection detection({{"ignored", "map"}}, files);
    EXPECT_EQ(runDetection(detection, TriggeredBy::INIT),
              expectedResult(c.status, CheckType::JAILBREAK_SANDBOX, TriggeredBy::INIT));
    const auto left = files->file("/private/jailbreak.txt");
    ASSERT_EQ(left.has_value(), c.fileStays);
    if (left) {
      // The detection writes this exact text and sets no permissions on the file.
      EXPECT_EQ(left->content, "This is a JB test.");
      EXPECT_EQ(left->permissions, std::nullopt);
    }
  }
}

// The apt folder alone makes both detections report false, even though the write fails with a
// read-only file system error.
TEST(JailbreakFileSystemDetectionsTest, TheAptFolderCountsInTwoDetections) {
  auto files = std::make_shared<FakeFileManager>();
  files->addDirectory("/private/var/lib/apt");
  files->setWriteError(std::make_error_code(std::errc::read_only_file_system));
  JailbreakSuspiciousSystemPathsDetection paths({}, files);
  JailbreakSandboxDetection sandbox({}, files);
  EXPECT_EQ(runDetection(paths, TriggeredBy::INIT)->status(), false);
  EXPECT_EQ(runDetection(sandbox, TriggeredBy::INIT)->status(), false);
}

// The real file system of this machine: none of the phone's jailbreak traces, but a shell.
TEST(JailbreakFileSystemDetectionsTest, LookAtTheRealFileSystem) {
  struct Case {
    const char* precondition;
    bool holds;
    // Each detection is built only after its precondition holds, and without a file manager it
    // reads the real file system.
    std::function<std::unique_ptr<core::CheckOperation>()> make;
    bool status;
  };
  const Case cases[] = {
      {"/bin/bash exists", fs::exists("/bin/bash"),
       [] {
         return std::make_unique<JailbreakSuspiciousSystemPathsDetection>(core::Configurations{});
       },
       false},
      {"/Applications is absent", !fs::exists("/Applications"),
       [] {
         return std::make_unique<JailbreakSuspiciousAppsPathDetection>(core::Configurations{});
       },
       true},
      {"/private is absent", !fs::exists("/private"),
       [] { return std::make_unique<JailbreakSandboxDetection>(core::Configurations{}); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.precondition);
    // A printed note instead of GTEST_SKIP lets the remaining cases still run.
    if (!c.holds) {
      std::cout << "case passed over, this machine does not meet: " << c.precondition << "\n";
      continue;
    }
    const auto detection = c.make();
    EXPECT_EQ(runDetection(*detection, TriggeredBy::INIT),
              expectedResult(c.status, detection->type(), TriggeredBy::INIT));
  }
  // Whatever the sandbox case did, no test file may be left on the machine.
  EXPECT_FALSE(fs::exists("/private/jailbreak.txt"));
}

}  // namespace
}  // namespace zentavo::sdk
