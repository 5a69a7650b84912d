#pragma once
// FakeDynamicLoader: a DynamicLoader whose image list the test sets. The reported count may be
// set apart from the list, to stand for a list that changes between the count and the reads.
// Safe to use from any thread; every member is guarded by mutex_.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zentavo/platform/dynamic_loader.hpp"

namespace zentavo::platform::testing {

class FakeDynamicLoader final : public DynamicLoader {
 public:
  explicit FakeDynamicLoader(std::vector<std::string> images = {}) : images_(std::move(images)) {}

  void setImages(std::vector<std::string> images) {
    std::lock_guard lock(mutex_);
    images_ = std::move(images);
  }

  // imageCount() answers `count` instead of the list's size; none restores the list's size.
  void setReportedCount(std::optional<std::uint32_t> count) {
    std::lock_guard lock(mutex_);
    reportedCount_ = count;
  }

  std::uint32_t imageCount() const override {
    std::lock_guard lock(mutex_);
    return reportedCount_.value_or(static_cast<std::uint32_t>(images_.size()));
  }

  std::optional<std::string> imageName(std::uint32_t index) const override {
    std::lock_guard lock(mutex_);
    if (index >= images_.size())
      return std::nullopt;
    return images_[index];
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> images_;             // guarded by mutex_
  std::optional<std::uint32_t> reportedCount_;  // guarded by mutex_
};

}  // namespace zentavo::platform::testing
