#pragma once

// Helpers shared by the fuzz targets. A broken property stops the program with a message, so that
// libFuzzer keeps the input that broke it (and the replay test fails on it).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zentavo::fuzz {

[[noreturn]] inline void propertyBroken(const char* property) {
  std::fprintf(stderr, "fuzz property broken: %s\n", property);
  std::fflush(stderr);
  std::abort();
}

inline void require(bool holds, const char* property) {
  if (!holds)
    propertyBroken(property);
}

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zentavo::fuzz
