#pragma once

// ServiceProvider: the core's container with the platform services it needs made at
// construction: the driver of "databases/Zentavo.Database.db" under the application's data
// folder, a reachability monitor that writes its own debug lines, an IosDovraLogSink, and the
// client's settings store over Keychain items of the service "com.tandrel.shared.settings".
// Construction opens no file, reads and writes no Keychain item and sends nothing.
//
// Threads: as BaseServiceProvider; the four services may be used from any thread.

#include "zentavo/shared/di/base_service_provider.hpp"

#include <asio/any_io_executor.hpp>

#include <memory>

namespace zentavo::core {

class ServiceProvider : public BaseServiceProvider {
 public:
  static constexpr const char* kSettingsService = "com.tandrel.shared.settings";

  // Runs the use cases on the worker pool of the SDK's shared runtime.
  ServiceProvider();
  // Runs the use cases on `dispatcher` (a worker pool of the caller's runtime).
  explicit ServiceProvider(asio::any_io_executor dispatcher);

  std::shared_ptr<db::SqlDriver> sqlDriver() const override { return sqlDriver_; }
  std::shared_ptr<platform::Reachability> networkConnectionDetector() const override {
    return networkConnectionDetector_;
  }
  std::shared_ptr<DovraLogSink> logger() const override { return logger_; }
  std::shared_ptr<client::SettingsStore> settings() const override { return settings_; }

 private:
  std::shared_ptr<db::SqlDriver> sqlDriver_;
  std::shared_ptr<platform::Reachability> networkConnectionDetector_;
  std::shared_ptr<DovraLogSink> logger_;
  std::shared_ptr<client::SettingsStore> settings_;
};

}  // namespace zentavo::core
