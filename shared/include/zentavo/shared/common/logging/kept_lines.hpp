#pragma once

// KeptLines and KeepUnwrittenLines: the WARNING and ERROR lines that a start writes before its
// logging switch, kept so that the switch can write them once it has installed its writers (or
// drop them when it switches logging off). While a KeepUnwrittenLines lives, every message of
// level WARNING or above that its thread writes while Log has no writer is kept, the first
// kLimit of them, instead of being lost; the others are only counted.
//
// Threads: a KeepUnwrittenLines keeps the messages of the thread that made it, and is made, taken
// and let go on that thread. KeptLines is a plain value.

#include <cstddef>
#include <vector>

#include "zentavo/shared/common/logging/log_message.hpp"

namespace zentavo::core {

struct KeptLines {
  std::vector<LogMessage> messages;
  // Messages beyond the limit, not kept.
  std::size_t notKept = 0;

  // Writes the kept messages through Log, in their order, then a WARNING that counts those not
  // kept, if any.
  void writeAll() const;
};

class KeepUnwrittenLines {
 public:
  static constexpr std::size_t kLimit = 32;

  // Starts keeping on this thread; one made while another keeps on the same thread keeps in its
  // place until it goes.
  KeepUnwrittenLines();
  ~KeepUnwrittenLines();
  KeepUnwrittenLines(const KeepUnwrittenLines&) = delete;
  KeepUnwrittenLines& operator=(const KeepUnwrittenLines&) = delete;

  // Stops keeping and hands over what was kept.
  KeptLines take();

  // Keeps `message` for the keeper of this thread, if there is one and the level is WARNING or
  // above. For Log, which calls it for each message that no writer received.
  static void keepIfWanted(const LogMessage& message) noexcept;

 private:
  void stop() noexcept;

  KeptLines kept_;
  KeepUnwrittenLines* outer_;
  bool keeping_ = true;
};

}  // namespace zentavo::core
