#pragma once
// DynamicLoader: the images (executable and shared libraries) that the dynamic loader has mapped
// into this process. The list may change between calls as libraries are loaded and unloaded.
// Implementations are safe to call from any thread; the system loader is shared process-wide.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zentavo::platform {

class DynamicLoader {
 public:
  virtual ~DynamicLoader() = default;

  // The number of images loaded at this moment.
  virtual std::uint32_t imageCount() const = 0;
  // The name (path) of the image at `index`, as the loader's bytes; none when there is no image
  // at that index (the list may have shrunk since imageCount()).
  virtual std::optional<std::string> imageName(std::uint32_t index) const = 0;

  // The loader of this process.
  static std::shared_ptr<const DynamicLoader> system();
};

}  // namespace zentavo::platform
