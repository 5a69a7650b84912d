/*
 * Thin adapters from the benchmarks to the SDK's process-wide singleton and runtime: prepareHost
 * and startSdk bring the SDK up, checkSdk turns each typed outcome into a flat Outcome, and the
 * remaining functions hand out the main queue, the check path and fresh detections.
 */
#include "sdk_under_test.hpp"

#include <stdexcept>
#include <utility>

#include "core/detection_registry.hpp"
#include "zentavo/ZentavoSDK/ZentavoSDK.hpp"
#include "zentavo/shared/common/models/check_with_configurations.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

namespace zentavo::bench {
namespace {

// Shared by prepareHost and checkPath, so the check path names the same bundle and version that
// the SDK was given.
constexpr const char* kBundleIdentifier = "com.example.bench";
constexpr const char* kShortVersion = "1.0.0";

}  // namespace

void prepareHost() {
  sdk::setBundleInfo(sdk::BundleInfo{kBundleIdentifier, kShortVersion, "1", {}});
}

void startSdk(const BackendAccess& access) {
  const auto status = sdk::DovraSDK::sharedDovraSDK().initialize(
      access.baseUrl, access.apiKey, access.tokenUrl(), access.clientId, access.clientSecret);
  // A refused start surfaces as an exception, which the suite's guard reports as a skipped
  // benchmark.
  if (!status.started)
    throw std::runtime_error("the SDK did not start: " + status.message);
}

void checkSdk(Completion completion) {
  sdk::DovraSDK::sharedDovraSDK().check([completion =
                                             std::move(completion)](sdk::CheckOutcome outcome) {
    if (outcome.has_value()) {
      // The verdict text is the action's case name, a slash, then the signature.
      completion(Outcome{
          true, std::string(sdk::caseName(outcome->actionType())) + "/" + outcome->signature()});
    } else {
      completion(Outcome{false, std::string(sdk::rawValue(outcome.error()))});
    }
  });
}

asio::io_context& mainQueue() {
  return core::Runtime::shared().mainQueue();
}

std::string checkPath() {
  return std::string("/device/") + kBundleIdentifier + "/" + kShortVersion + "/check";
}

std::vector<core::CheckType> benchCheckTypes() {
  return sdk::detectableCheckTypes();
}

std::vector<std::shared_ptr<core::CheckOperation>> makeDetections() {
  std::vector<std::shared_ptr<core::CheckOperation>> detections;
  for (const auto type : benchCheckTypes())
    detections.push_back(sdk::makeDetection(core::CheckWithConfigurations(type, {}, {})));
  return detections;
}

}  // namespace zentavo::bench
