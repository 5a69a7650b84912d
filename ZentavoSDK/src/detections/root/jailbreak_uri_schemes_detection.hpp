#pragma once
// JailbreakURISchemesDetection: asks whether some installed application can open the package
// pages of jailbreak package managers and tools. Owned by the manager's operation list; detect()
// runs on worker threads, possibly on two at once, and touches only the immutable list and the
// application's open-URL test.

#include <memory>
#include <string>
#include <vector>

#include "zentavo/platform/application.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/shared/detections/root/jailbreak_uri_schemes_operation.hpp"

namespace zentavo::sdk {

class JailbreakURISchemesDetection final : public core::JailbreakURISchemesOperation {
 public:
  explicit JailbreakURISchemesDetection(core::Configurations configurations,
                                        std::shared_ptr<const platform::Application> application =
                                            platform::currentPlatform().application());

  // A detection that tries `packageURLs` instead of the fixed list.
  static std::unique_ptr<JailbreakURISchemesDetection> createForTesting(
      core::Configurations configurations, std::shared_ptr<const platform::Application> application,
      std::vector<std::string> packageURLs);

  // The five package URLs tried, in order.
  const std::vector<std::string>& packageURLs() const { return packageURLs_; }

  // Status false when some installed application can open one of the URLs; a text that does not
  // parse as a URL is passed over.
  void detect(core::TriggeredBy triggeredBy, Completion completion) override;

 private:
  JailbreakURISchemesDetection(core::Configurations configurations,
                               std::shared_ptr<const platform::Application> application,
                               std::vector<std::string> packageURLs);

  const std::vector<std::string> packageURLs_;
  const std::shared_ptr<const platform::Application> application_;
};

}  // namespace zentavo::sdk
