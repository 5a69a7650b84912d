#include "bundle_linux.hpp"

#include "file_util.hpp"
#include "zentavo/platform/bundle.hpp"

#include <mutex>
#include <system_error>

namespace zentavo::platform {
namespace detail {

std::optional<std::filesystem::path> infoDictionaryPath() {
  if (auto named = environmentValue("ZENTAVO_BUNDLE_INFO")) {
    return std::filesystem::path(*named);
  }
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) {
    return std::nullopt;
  }
  return executable.parent_path() / "Info.json";
}

InfoDictionary loadInfoDictionary() {
  const auto path = infoDictionaryPath();
  if (!path) {
    return {};
  }
  const auto content = readFile(*path);
  if (!content) {
    return {};
  }
  return InfoDictionary::fromJson(*content).value_or(InfoDictionary{});
}

}  // namespace detail

namespace {

// The process's main bundle: the dictionary is read once, on first use, unless the host set one.
class LinuxMainBundle final : public Bundle {
 public:
  InfoDictionary infoDictionary() const override {
    std::lock_guard lock(mutex_);
    if (!info_) {
      info_ = detail::loadInfoDictionary();
    }
    return *info_;
  }

  void set(InfoDictionary info) {
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
  }

  void reset() {
    std::lock_guard lock(mutex_);
    info_.reset();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::optional<InfoDictionary> info_;  // guarded by mutex_
};

std::shared_ptr<LinuxMainBundle> sharedMainBundle() {
  // Never destroyed, so that threads still running at exit can read it.
  static auto* bundle = new std::shared_ptr<LinuxMainBundle>(std::make_shared<LinuxMainBundle>());
  return *bundle;
}

}  // namespace

std::shared_ptr<Bundle> mainBundle() {
  return sharedMainBundle();
}

void setMainBundleInfoDictionary(InfoDictionary info) {
  sharedMainBundle()->set(std::move(info));
}

void resetMainBundleForTesting() {
  sharedMainBundle()->reset();
}

}  // namespace zentavo::platform
