#include "zentavo/shared/di/service_provider.hpp"

#include <filesystem>
#include <optional>

#include "common/logging/ios_dovra_log_sink.hpp"
#include "data/settings/keychain_settings_store.hpp"
#include "db/database_driver_factory.hpp"
#include "zentavo/platform/platform.hpp"
#include "zentavo/platform/repair_notices.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/common/runtime/runtime.hpp"

namespace zentavo::core {
namespace {

std::shared_ptr<db::SqlDriver> makeDriver(platform::Platform& platform) {
  std::optional<std::filesystem::path> folder =
      platform.fileManager()->applicationSupportDirectory();
  // Without a data folder there is nowhere to keep the device identifier: the driver then names a
  // folder that cannot be made, so every statement fails and the registration reports it, rather
  // than the file landing in whatever the current folder is.
  return db::DatabaseDriverFactory(folder.value_or("/dev/null")).createDriver();
}

}  // namespace

ServiceProvider::ServiceProvider() : ServiceProvider(Runtime::shared().dispatchers().workers()) {}

ServiceProvider::ServiceProvider(asio::any_io_executor dispatcher)
    : BaseServiceProvider(std::move(dispatcher)) {
  platform::Platform& platform = platform::currentPlatform();
  // What the platform sets aside in the data folder on its own is said in the log, and so is what
  // it could not repair.
  platform::setRepairNoticeSink([](platform::RepairOutcome outcome, std::string_view text) {
    if (outcome == platform::RepairOutcome::failed)
      Log::error(text);
    else
      Log::warning(text);
  });
  sqlDriver_ = makeDriver(platform);
  networkConnectionDetector_ = platform.makeReachability(/*debugOutput=*/true);
  logger_ = std::make_shared<IosDovraLogSink>();
  settings_ = std::make_shared<KeychainSettingsStore>(platform.keychain(), kSettingsService);
}

}  // namespace zentavo::core
