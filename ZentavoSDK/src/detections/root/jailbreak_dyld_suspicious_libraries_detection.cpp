/*
 * Searches the names of the images that the dynamic loader reports for any of a fixed list of
 * texts, with both sides lower-cased, and reports status false on the first hit. The list is built
 * once per instance; its lower-cased copies are made again at each detect(), and nothing else is
 * kept between calls.
 */
#include "detections/root/jailbreak_dyld_suspicious_libraries_detection.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/unicode_text.hpp"

namespace zentavo::sdk {
namespace {

// Each entry is matched as a substring of a lower-cased image name, so the order only decides
// which entry hits first, not whether a name hits.
std::vector<std::string> suspiciousLibraryNames() {
  return {"FridaGadget",
          "frida",
          "cynject",
          "libcycript",
          "systemhook.dylib",
          "SubstrateLoader.dylib",
          "SSLKillSwitch2.dylib",
          "SSLKillSwitch.dylib",
          "MobileSubstrate.dylib",
          "TweakInject.dylib",
          "CydiaSubstrate",
          "CustomWidgetIcons",
          "PreferenceLoader",
          "RocketBootstrap",
          "WeeLoader",
          "/.file",
          "libhooker",
          "SubstrateInserter",
          "SubstrateBootstrap",
          "ABypass",
          "FlyJB",
          "Substitute",
          "Cephei",
          "Electra",
          "AppSyncUnified-FrontBoard.dylib",
          "Shadow"};
}

}  // namespace

JailbreakDYLDSuspiciousLibrariesDetection::JailbreakDYLDSuspiciousLibrariesDetection(
    core::Configurations configurations, std::shared_ptr<const platform::DynamicLoader> loader)
    : suspiciousLibraries_(suspiciousLibraryNames()), loader_(std::move(loader)) {
  setConfigurations(std::move(configurations));
}

void JailbreakDYLDSuspiciousLibrariesDetection::detect(core::TriggeredBy triggeredBy,
                                                       Completion completion) {
  std::vector<std::string> needles;
  needles.reserve(suspiciousLibraries_.size());
  // When lowercased() yields nothing for an entry, the entry is searched as written, so any
  // upper-case letters in it can then only match exactly.
  for (const auto& library : suspiciousLibraries_)
    needles.push_back(lowercased(library).value_or(library));

  // The list may change while it is scanned: its length is read once, and an index that no
  // longer holds an image is passed over.
  bool found = false;
  const std::uint32_t count = loader_->imageCount();
  for (std::uint32_t index = 0; index < count && !found; ++index) {
    const std::optional<std::string> name = loader_->imageName(index);
    // A name that cannot be read or lower-cased is skipped, never counted as a hit.
    if (!name)
      continue;
    const std::optional<std::string> lowerName = lowercased(*name);
    if (!lowerName)
      continue;
    for (const auto& needle : needles) {
      if (lowerName->find(needle) != std::string::npos) {
        found = true;
        break;
      }
    }
  }
  // No error text is ever set; an empty image list, or one whose names are all unreadable, gives
  // status true.
  completion(core::CheckResult(!found, type(), std::nullopt, 0, triggeredBy));
}

}  // namespace zentavo::sdk
