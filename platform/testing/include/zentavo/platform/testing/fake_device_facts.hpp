#pragma once

// Fakes of the small device-fact stand-ins: battery, process information, locale, capture devices
// and system information. Each answers what the test sets; all are safe to use from any thread.

#include "zentavo/platform/battery.hpp"
#include "zentavo/platform/capture_devices.hpp"
#include "zentavo/platform/locale.hpp"
#include "zentavo/platform/process_info.hpp"
#include "zentavo/platform/system_info.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zentavo::platform::testing {

// The level is known only while monitoring is on, as on the device.
class FakeBattery final : public Battery {
 public:
  void setMonitoringEnabled(bool enabled) override { monitoring_.store(enabled); }
  bool isMonitoringEnabled() const override { return monitoring_.load(); }
  float level() const override { return monitoring_.load() ? level_.load() : -1.0f; }

  // The level while monitoring is on (-1.0 for an unknown one).
  void setLevel(float level) { level_.store(level); }

 private:
  std::atomic<bool> monitoring_{false};
  std::atomic<float> level_{0.75f};
};

class FakeProcessInfo final : public ProcessInfo {
 public:
  std::uint64_t physicalMemory() const override { return memory_.load(); }
  int processorCount() const override { return processors_.load(); }
  std::string operatingSystemVersionString() const override {
    std::lock_guard lock(mutex_);
    return versionText_;
  }

  void setPhysicalMemory(std::uint64_t bytes) { memory_.store(bytes); }
  void setProcessorCount(int count) { processors_.store(count); }
  void setOperatingSystemVersionString(std::string text) {
    std::lock_guard lock(mutex_);
    versionText_ = std::move(text);
  }

 private:
  std::atomic<std::uint64_t> memory_{8'589'934'592};
  std::atomic<int> processors_{8};
  mutable std::mutex mutex_;
  std::string versionText_ = "Linux 6.1.0-18-amd64 #1 SMP";  // guarded by mutex_
};

class FakeLocale final : public Locale {
 public:
  std::optional<std::string> regionCode() const override {
    std::lock_guard lock(mutex_);
    return region_;
  }
  std::optional<std::string> languageCode() const override {
    std::lock_guard lock(mutex_);
    return language_;
  }

  void set(std::optional<std::string> region, std::optional<std::string> language) {
    std::lock_guard lock(mutex_);
    region_ = std::move(region);
    language_ = std::move(language);
  }

 private:
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  std::optional<std::string> region_ = "US";
  std::optional<std::string> language_ = "en";
};

class FakeCaptureDevices final : public CaptureDevices {
 public:
  int deviceCount() const override { return count_.load(); }
  void setDeviceCount(int count) { count_.store(count); }

 private:
  std::atomic<int> count_{2};
};

class FakeSystemInfo final : public SystemInfo {
 public:
  std::string machine() const override {
    std::lock_guard lock(mutex_);
    return machine_;
  }
  std::optional<std::string> architectureName() const override {
    std::lock_guard lock(mutex_);
    return architecture_;
  }

  void setMachine(std::string machine) {
    std::lock_guard lock(mutex_);
    machine_ = std::move(machine);
  }
  void setArchitectureName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    architecture_ = std::move(name);
  }

 private:
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  std::string machine_ = "x86_64";
  std::optional<std::string> architecture_ = "x86_64";
};

}  // namespace zentavo::platform::testing
