#include "zentavo/platform/repair_notices.hpp"

#include <memory>
#include <mutex>
#include <utility>

namespace zentavo::platform {
namespace {

struct SinkSlot {
  std::mutex mutex;  // guards sink
  std::shared_ptr<const RepairNoticeSink> sink;
};

SinkSlot& slot() {
  // Never destroyed: a worker may still repair something while the process exits.
  static auto* const instance = new SinkSlot();
  return *instance;
}

}  // namespace

void setRepairNoticeSink(RepairNoticeSink sink) {
  auto replacement = sink ? std::make_shared<const RepairNoticeSink>(std::move(sink)) : nullptr;
  std::lock_guard lock(slot().mutex);
  slot().sink = std::move(replacement);
}

void tellRepair(std::string_view text, RepairOutcome outcome) {
  std::shared_ptr<const RepairNoticeSink> sink;
  {
    std::lock_guard lock(slot().mutex);
    sink = slot().sink;
  }
  if (sink)
    (*sink)(outcome, text);
}

}  // namespace zentavo::platform
