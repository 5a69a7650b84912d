/*
 * Tries a list of package URLs against the application's open-URL test and reports status false as
 * soon as one can be opened. The public constructor supplies the five fixed URLs, while
 * createForTesting() passes any list; both end in the private constructor that sets the
 * configurations.
 */
#include "detections/root/jailbreak_uri_schemes_detection.hpp"

#include <optional>
#include <utility>

#include "zentavo/platform/url.hpp"

namespace zentavo::sdk {
namespace {

std::vector<std::string> packageURLList() {
  return {"sileo://package/org.coolstar.sileo", "cydia://package/com.saurik.cydia",
          "zbra://package/com.apptapp.Zebra", "filza://package/com.tigisoftware.filza",
          "cydia://package/libactivator"};
}

}  // namespace

JailbreakURISchemesDetection::JailbreakURISchemesDetection(
    core::Configurations configurations, std::shared_ptr<const platform::Application> application)
    : JailbreakURISchemesDetection(std::move(configurations), std::move(application),
                                   packageURLList()) {}

JailbreakURISchemesDetection::JailbreakURISchemesDetection(
    core::Configurations configurations, std::shared_ptr<const platform::Application> application,
    std::vector<std::string> packageURLs)
    : packageURLs_(std::move(packageURLs)), application_(std::move(application)) {
  setConfigurations(std::move(configurations));
}

std::unique_ptr<JailbreakURISchemesDetection> JailbreakURISchemesDetection::createForTesting(
    core::Configurations configurations, std::shared_ptr<const platform::Application> application,
    std::vector<std::string> packageURLs) {
  // The constructor taking a list is private, so make_unique cannot reach it; a plain new inside
  // the class can.
  return std::unique_ptr<JailbreakURISchemesDetection>(new JailbreakURISchemesDetection(
      std::move(configurations), std::move(application), std::move(packageURLs)));
}

void JailbreakURISchemesDetection::detect(core::TriggeredBy triggeredBy, Completion completion) {
  bool openable = false;
  for (const auto& text : packageURLs_) {
    // Each text is parsed again at every detect(); one that fails to parse is skipped, so an empty
    // list, or one holding only unparsable texts, gives status true.
    const std::optional<platform::Url> url = platform::Url::parse(text);
    if (url && application_->canOpenURL(*url)) {
      openable = true;
      break;
    }
  }
  completion(core::CheckResult(!openable, type(), std::nullopt, 0, triggeredBy));
}

}  // namespace zentavo::sdk
