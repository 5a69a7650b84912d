// zentavo-data-folder-starter <data folder> <FIFO>: does with the data folder (ZENTAVO_DATA_DIR,
// which must name the same folder) what the SDK's start does with its key store and its device
// database: the device seed is read or made, and the database opened. Many starters begin at one
// moment: each opens <FIFO> for reading, writes "ready" and a line feed to its standard output,
// and begins when the FIFO's writer closes it. Then it writes "seed=<seed>" and, for each notice of
// the key store's repairs, "notice=<text>", each on a line of its own, and ends with status 0; 1
// when the database cannot be opened (the reason on standard error), 2 for a wrong command line.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "device/device_seed_manager.hpp"
#include "zentavo/platform/repair_notices.hpp"
#include "zentavo/shared/testing/device_store.hpp"

namespace {

// Opens the FIFO, says so and waits for the end of its writer.
bool awaitStart(const char* fifo) {
  const int fd = ::open(fifo, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  std::printf("ready\n");
  std::fflush(stdout);
  char byte = 0;
  ssize_t n = 0;
  while ((n = ::read(fd, &byte, 1)) != 0) {
    if (n < 0 && errno != EINTR)
      break;
  }
  ::close(fd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data folder> <FIFO>\n", argv[0]);
    return 2;
  }
  std::mutex noticesMutex;
  std::vector<std::string> notices;
  zentavo::platform::setRepairNoticeSink(
      [&](zentavo::platform::RepairOutcome, std::string_view text) {
        const std::lock_guard lock(noticesMutex);
        notices.emplace_back(text);
      });
  if (!awaitStart(argv[2])) {
    std::perror("zentavo-data-folder-starter: cannot open the FIFO");
    return 2;
  }
  int status = 0;
  const zentavo::sdk::DeviceSeedManager seed;
  try {
    zentavo::core::testing::DeviceStore devices(argv[1]);
    (void)devices.newestIdentifier();
    if (!std::filesystem::exists(zentavo::core::testing::DeviceStore::databaseFile(argv[1]))) {
      std::fprintf(stderr, "zentavo-data-folder-starter: no database was made\n");
      status = 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentavo-data-folder-starter: %s\n", e.what());
    status = 1;
  }
  zentavo::platform::setRepairNoticeSink(nullptr);
  std::printf("seed=%s\n", seed.deviceSeed().c_str());
  for (const std::string& notice : notices)
    std::printf("notice=%s\n", notice.c_str());
  return status;
}
