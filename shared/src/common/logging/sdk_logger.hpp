#pragma once

// SdkLogger: the logger the core hands to the back-end client. Every line the client writes goes
// to the logging facade (Log) at DEBUG, without tag, so the client's lines appear exactly while
// the SDK's logging is switched on; while it is off the client builds none of them.
//
// Ownership: one instance for the process, shared by every client that holds it.
// Threads: log() may be called from any thread concurrently (the client calls it from workers).

#include <memory>
#include <string>

#include "zentavo/network-contract/backend/client/logger.hpp"

namespace zentavo::core {

class SdkLogger final : public client::Logger {
 public:
  static std::shared_ptr<SdkLogger> instance();

  void log(const std::string& message) override;
  // Whether a DEBUG message would reach a writer of Log now.
  bool isLoggable() const noexcept override;

 private:
  SdkLogger() = default;
};

}  // namespace zentavo::core
