#include <link.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "zentavo/platform/dynamic_loader.hpp"

namespace zentavo::platform {
namespace {

// The path of the running executable; empty when it cannot be read.
std::string executablePath() {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
    return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// Walks the loader's list with dl_iterate_phdr, which holds the loader's lock for the walk, so
// each call sees one consistent list.
class LinuxDynamicLoader final : public DynamicLoader {
 public:
  std::uint32_t imageCount() const override {
    std::uint32_t count = 0;
    ::dl_iterate_phdr(
        [](dl_phdr_info*, std::size_t, void* data) {
          ++*static_cast<std::uint32_t*>(data);
          return 0;
        },
        &count);
    return count;
  }

  std::optional<std::string> imageName(std::uint32_t index) const override {
    struct Search {
      std::uint32_t remaining;
      std::optional<std::string> name;
    } search{index, std::nullopt};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
          auto* search = static_cast<Search*>(data);
          if (search->remaining-- != 0)
            return 0;
          search->name = info->dlpi_name != nullptr ? info->dlpi_name : "";
          return 1;
        },
        &search);
    // The loader lists the main program without a name; name it by its path, as an image list
    // of loaded files would.
    if (search.name && search.name->empty())
      search.name = executablePath();
    return search.name;
  }
};

}  // namespace

std::shared_ptr<const DynamicLoader> DynamicLoader::system() {
  // Never destroyed: a worker may still use it while the process exits.
  static const auto* const loader =
      new std::shared_ptr<const DynamicLoader>(std::make_shared<LinuxDynamicLoader>());
  return *loader;
}

}  // namespace zentavo::platform
