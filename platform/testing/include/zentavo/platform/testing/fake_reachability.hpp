#pragma once

// FakeReachability: answers what the test sets. Objects made by one FakePlatform share one
// answer, so the test can change it for a monitor that the code under test owns. Safe to use from
// any thread.

#include "zentavo/platform/reachability.hpp"

#include <atomic>
#include <memory>

namespace zentavo::platform::testing {

class FakeReachability final : public Reachability {
 public:
  explicit FakeReachability(bool connected = true)
      : connected_(std::make_shared<std::atomic<bool>>(connected)) {}
  explicit FakeReachability(std::shared_ptr<std::atomic<bool>> connected)
      : connected_(std::move(connected)) {}

  bool isConnected() override {
    calls_.fetch_add(1);
    return connected_->load();
  }

  void setConnected(bool connected) { connected_->store(connected); }
  int callCount() const { return calls_.load(); }

 private:
  std::shared_ptr<std::atomic<bool>> connected_;
  std::atomic<int> calls_{0};
};

}  // namespace zentavo::platform::testing
