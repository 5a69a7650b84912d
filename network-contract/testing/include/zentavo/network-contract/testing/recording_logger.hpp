#pragma once

// RecordingLogger: a Logger for tests that keeps every message, and takes messages or not as the
// test says (setLoggable). Thread-safe.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "zentavo/network-contract/backend/client/logger.hpp"

namespace zentavo::client::fakes {

class RecordingLogger final : public Logger {
 public:
  void log(const std::string& message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
  }

  bool isLoggable() const noexcept override { return loggable_.load(); }
  void setLoggable(bool loggable) { loggable_.store(loggable); }

  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

  // The messages that start with `prefix`.
  std::vector<std::string> startingWith(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const auto& message : messages())
      if (message.rfind(prefix, 0) == 0)
        found.push_back(message);
    return found;
  }

 private:
  mutable std::mutex mutex_;  // guards messages_
  std::vector<std::string> messages_;
  std::atomic<bool> loggable_{true};
};

}  // namespace zentavo::client::fakes
