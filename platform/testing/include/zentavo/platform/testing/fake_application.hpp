#pragma once

// FakeApplication: answers the open-URL test from the schemes the test declares openable, and
// records every URL it was asked about, in order. Safe to use from any thread.

#include "zentavo/platform/application.hpp"

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zentavo::platform::testing {

class FakeApplication final : public Application {
 public:
  FakeApplication() = default;
  // Schemes in lower case, as Url::scheme() gives them.
  explicit FakeApplication(std::set<std::string> openableSchemes)
      : openableSchemes_(std::move(openableSchemes)) {}

  bool canOpenURL(const Url& url) const override {
    std::lock_guard lock(mutex_);
    asked_.push_back(url.string());
    return openableSchemes_.count(url.scheme()) > 0;
  }

  void setOpenableSchemes(std::set<std::string> schemes) {
    std::lock_guard lock(mutex_);
    openableSchemes_ = std::move(schemes);
  }
  // The texts of the URLs asked about, in order.
  std::vector<std::string> askedUrls() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  mutable std::mutex mutex_;
  // Both guarded by mutex_.
  std::set<std::string> openableSchemes_;
  mutable std::vector<std::string> asked_;
};

}  // namespace zentavo::platform::testing
