/*
 * Checks the system dynamic loader's list of loaded images on Linux. Entry 0 must be the running
 * program itself, and an index past the end yields nothing. A library opened with dlopen after the
 * loader object was made must appear in its list on the next query.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "zentavo/platform/dynamic_loader.hpp"

namespace zentavo::platform {
namespace {

// Scans every index below imageCount and matches by substring, skipping indexes whose name is
// absent.
bool listsImageContaining(const DynamicLoader& loader, const std::string& part) {
  const std::uint32_t count = loader.imageCount();
  for (std::uint32_t index = 0; index < count; ++index) {
    const std::optional<std::string> name = loader.imageName(index);
    if (name && name->find(part) != std::string::npos)
      return true;
  }
  return false;
}

TEST(DynamicLoaderLinuxTest, ListsTheProgramFirstAndNothingPastTheEnd) {
  const auto loader = DynamicLoader::system();
  std::array<char, 4096> exe{};
  // readlink does not append a terminating NUL, so the returned length bounds the string built
  // below.
  const ssize_t length = ::readlink("/proc/self/exe", exe.data(), exe.size());
  ASSERT_GT(length, 0);

  const std::uint32_t count = loader->imageCount();
  ASSERT_GT(count, 1u);
  EXPECT_EQ(loader->imageName(0), std::string(exe.data(), static_cast<std::size_t>(length)));
  EXPECT_EQ(loader->imageName(count + 5), std::nullopt);
}

TEST(DynamicLoaderLinuxTest, ListsALibraryLoadedAtRunTime) {
  const auto loader = DynamicLoader::system();
  // The library must be absent first, or finding it afterwards would prove nothing.
  ASSERT_FALSE(listsImageContaining(*loader, "libfrida-probe.so"));
  // RTLD_NOW resolves every symbol at once, so a load failure shows up here with dlerror's text.
  void* handle = ::dlopen(ZENTAVO_FRIDA_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  EXPECT_TRUE(listsImageContaining(*loader, "libfrida-probe.so"));
  ::dlclose(handle);
}

}  // namespace
}  // namespace zentavo::platform
