#pragma once

// A DovraSDKFacade on queues that the test drives (main queue, worker pool and global queue are
// io_contexts run on the test's thread, the clock is virtual), whose service providers wrap a
// core container of fakes: a registration that answers the checks the test chose, a check
// submission that answers an action and a numbered ticket.

#include "core/dovra_sdk_facade.hpp"
#include "di/service_provider.hpp"
#include "zentavo/shared/common/logging/log.hpp"
#include "zentavo/shared/testing/driven_queues.hpp"
#include "zentavo/shared/testing/fake_use_cases.hpp"
#include "zentavo/shared/testing/recording_writer.hpp"

#include <gtest/gtest.h>
#include <asio/io_context.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zentavo::sdk::testing {

using core::testing::FakeRegister;
using core::testing::FakeSend;
using core::testing::FakeSetUserId;

class InForeground : public core::ForegroundObserver {
 public:
  bool inForeground() override { return true; }
};

class EmptyDevice : public core::DeviceInfoProvider {
 public:
  core::Device fetchDeviceData() override { return core::Device::empty(); }
  core::Device device() override { return core::Device::empty(); }
  core::ApplicationInfo fetchApplicationData() override { return applicationInfo(); }
  core::ApplicationInfo applicationInfo() override {
    return core::ApplicationInfo("app", "1.0", 0, 0);
  }
};

// A wired core container of fakes. Its logger notes what it prints in `journal`.
class FakeContainer : public core::BaseServiceProvider {
 public:
  explicit FakeContainer(asio::any_io_executor workers)
      : BaseServiceProvider(workers),
        registration(std::make_shared<FakeRegister>(workers)),
        send(std::make_shared<FakeSend>(workers)),
        setUserId(std::make_shared<FakeSetUserId>(workers)) {
    // Each pass's verdict carries its own ticket: "ticket-1", "ticket-2", ...
    send->outcome = std::make_pair(core::Action::SAFE, std::string("ticket-"));
    send->numberTickets = true;
    setForegroundObserver(std::make_shared<InForeground>());
    setDeviceInfoProvider(std::make_shared<EmptyDevice>());
    setRegisterHardwareUseCase(registration);
    setSendChecksForActionUseCase(send);
    setSetUserIdUseCase(setUserId);
  }
  std::shared_ptr<core::db::SqlDriver> sqlDriver() const override { return nullptr; }
  std::shared_ptr<platform::Reachability> networkConnectionDetector() const override {
    return nullptr;
  }
  std::shared_ptr<core::DovraLogSink> logger() const override { return sink_; }
  std::shared_ptr<client::SettingsStore> settings() const override { return nullptr; }

  // The texts that the container's logger printed, in order.
  std::vector<std::string> printed() const {
    std::vector<std::string> texts;
    for (const auto& entry : journal->entries())
      texts.push_back(entry.message.text.value_or("null"));
    return texts;
  }

  std::shared_ptr<FakeRegister> registration;
  std::shared_ptr<FakeSend> send;
  std::shared_ptr<FakeSetUserId> setUserId;
  const std::shared_ptr<core::testing::LogJournal> journal =
      std::make_shared<core::testing::LogJournal>();

 private:
  std::shared_ptr<core::DovraLogSink> sink_ =
      std::make_shared<core::testing::RecordingSink>("sink", journal);
};

class FacadeTest : public ::testing::Test, protected core::testing::DrivenQueues {
 protected:
  ~FacadeTest() override { core::Log::removeAll(); }

  // The next initialize() gets a container whose registration answers `checks`.
  std::shared_ptr<FakeContainer> nextContainer(std::vector<core::CheckWithConfigurations> checks) {
    auto container = std::make_shared<FakeContainer>(workers_.get_executor());
    container->registration->outcome = std::move(checks);
    pending_.push_back(container);
    return container;
  }

  InitializeStatus initialize(const std::optional<Params>& params = std::nullopt,
                              const std::string& apiKey = "key") {
    InitializeArguments arguments{"http://127.0.0.1:9", apiKey, "", "", ""};
    return facade_.initialize(arguments, params);
  }

  std::shared_ptr<ServiceProvider> makeProvider(const InitializeArguments& arguments) {
    if (beforeProvider_)
      beforeProvider_(arguments);
    if (refuseNext_)
      throw std::invalid_argument(*std::exchange(refuseNext_, std::nullopt));
    if (pending_.empty())
      nextContainer({});
    auto container = pending_.front();
    pending_.erase(pending_.begin());
    return ServiceProvider::createForTesting(arguments, container);
  }

  core::DovraSdk commands_{global_.get_executor()};
  std::vector<std::shared_ptr<FakeContainer>> pending_;
  std::optional<std::string> refuseNext_;  // the next provider is refused with this message
  // Called, on the initializing thread, before each provider is made.
  std::function<void(const InitializeArguments&)> beforeProvider_;
  DovraSDKFacade facade_{commands_, dispatchers(), [this](const InitializeArguments& arguments) {
                           return makeProvider(arguments);
                         }};
};

}  // namespace zentavo::sdk::testing
