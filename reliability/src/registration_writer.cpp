// zentavo-registration-writer <data folder>: appends rows to the device-identity database under
// <data folder>/databases, each in a transaction of its own as a successful registration does,
// and after each commit writes the row's identifier and a line feed to its standard output
// before it goes on. It stops by itself after kMaxRows rows, or when nobody reads its output.
// The reliability tests kill it at random moments and then look at the database.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "zentavo/shared/testing/device_store.hpp"

namespace {

constexpr int kMaxRows = 100000;

// Writes all of `text` to standard output; false when nobody reads it any more.
bool report(const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::int64_t nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  using namespace zentavo::core;
  try {
    testing::DeviceStore devices(argv[1]);
    const std::string prefix = "device-" + std::to_string(::getpid()) + "-";
    for (int n = 0; n < kMaxRows; ++n) {
      std::string identifier = prefix + std::to_string(n);
      DeviceEntity row(identifier, "Linux", "x86_64", "seed-" + std::to_string(n), nowMillis());
      devices.save(row);
      if (!report(identifier + "\n"))
        return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentavo-registration-writer: %s\n", e.what());
    return 1;
  }
  return 0;
}
