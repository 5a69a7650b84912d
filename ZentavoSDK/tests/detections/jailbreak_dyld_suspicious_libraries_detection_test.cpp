/*
 * Checks the detection that reads the names of the loaded dynamic images and reports false when
 * any name holds one of its suspicious library names. A fake loader supplies the image list and
 * can report an image count different from the list's length, so the tests cover a scan bounded by
 * the count read first and a list that shrinks while it is being read. A last test opens a real
 * library with dlopen and lets the detection read this process's own loader.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "detections/root/jailbreak_dyld_suspicious_libraries_detection.hpp"
#include "tests/detections/run_detection.hpp"
#include "zentavo/platform/testing/fake_dynamic_loader.hpp"

namespace zentavo::sdk {
namespace {

using core::CheckType;
using core::TriggeredBy;
using platform::testing::FakeDynamicLoader;
using sdk::testing::expectedResult;
using sdk::testing::runDetection;

constexpr auto kType = CheckType::JAILBREAK_DYLD_SUSPICIOUS_LIBRARIES;

TEST(JailbreakDYLDSuspiciousLibrariesDetectionTest, StatusFollowsTheLoadedImageNames) {
  struct Case {
    const char* name;
    std::vector<std::string> images;
    std::optional<std::uint32_t> reportedCount;
    bool status;
  };
  // Matching ignores case and finds a name anywhere in the path, directory parts included; a name
  // that does not decode as UTF-8 is skipped rather than failing the scan. A reported count of 1
  // stops the scan before the second image, and a count of 3 over a one-image list ends without a
  // hit and without failing.
  const Case cases[] = {
      {"no images", {}, std::nullopt, true},
      {"ordinary images",
       {"/usr/lib/libSystem.B.dylib", "/usr/lib/libobjc.A.dylib"},
       std::nullopt,
       true},
      {"substrate in a path",
       {"/usr/lib/libc.so", "/Library/MobileSubstrate/MobileSubstrate.dylib"},
       std::nullopt,
       false},
      {"upper case", {"/opt/FRIDA/agent.so"}, std::nullopt, false},
      {"in a directory name", {"/tmp/frida-x/libz.so"}, std::nullopt, false},
      {"/.file anywhere", {"/var/.file/x"}, std::nullopt, false},
      {"not UTF-8 is skipped", {"/opt/frida\xff.so", "/usr/lib/libc.so"}, std::nullopt, true},
      {"the count read first bounds the scan", {"/usr/lib/libc.so", "/opt/frida.so"}, 1, true},
      {"the list shrank during the scan", {"/usr/lib/libc.so"}, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto loader = std::make_shared<FakeDynamicLoader>(c.images);
    loader->setReportedCount(c.reportedCount);
    // An empty configuration is enough: only the injected loader decides the result.
    JailbreakDYLDSuspiciousLibrariesDetection detection({}, loader);
    EXPECT_EQ(runDetection(detection, TriggeredBy::INIT),
              expectedResult(c.status, kType, TriggeredBy::INIT));
  }
}

TEST(JailbreakDYLDSuspiciousLibrariesDetectionTest, EachListedNameIsFoundInAnyCase) {
  auto loader = std::make_shared<FakeDynamicLoader>();
  // The configuration map is kept as given but does not change the list of names.
  JailbreakDYLDSuspiciousLibrariesDetection detection({{"ignored", "map"}}, loader);
  // The detection's list is pinned at 26 names, so adding or removing one must update this number.
  ASSERT_EQ(detection.suspiciousLibraries().size(), 26u);
  EXPECT_EQ(detection.configurations(), (core::Configurations{{"ignored", "map"}}));
  for (const auto& library : detection.suspiciousLibraries()) {
    SCOPED_TRACE(library);
    std::string upper = library;
    // The cast to unsigned char keeps toupper() defined for bytes above 127.
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The name is placed as a directory in the second image, so the match is neither at the start
    // of the list nor at the start of the path.
    loader->setImages({"/usr/lib/libc.so", "/private/var/" + upper + "/x"});
    EXPECT_EQ(runDetection(detection, TriggeredBy::USER),
              expectedResult(false, kType, TriggeredBy::USER));
  }
}

TEST(JailbreakDYLDSuspiciousLibrariesDetectionTest, FindsALibraryLoadedIntoThisProcess) {
  // RTLD_LOCAL keeps the library's symbols out of the global namespace; its image still shows up
  // in the loader's list.
  void* handle = ::dlopen(ZENTAVO_FRIDA_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  // Built without a loader, the detection reads the loader of this process, which now holds the
  // opened library.
  JailbreakDYLDSuspiciousLibrariesDetection detection({});
  EXPECT_EQ(runDetection(detection, TriggeredBy::INIT),
            expectedResult(false, kType, TriggeredBy::INIT));
  ::dlclose(handle);
}

}  // namespace
}  // namespace zentavo::sdk
