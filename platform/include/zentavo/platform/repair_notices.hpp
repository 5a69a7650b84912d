#pragma once

// What the platform's implementations repair on their own in the SDK's data folder (something
// that stands where an item or a folder of the SDK belongs, set aside) is told through one
// process-wide sink, which the core points at its log as warnings. Nothing is told while no sink
// is set. Both calls are safe from any thread; the sink is called on the thread of the repair.

#include <functional>
#include <string_view>

namespace zentavo::platform {

using RepairNoticeSink = std::function<void(std::string_view text)>;

// Replaces the sink (an empty one tells nothing).
void setRepairNoticeSink(RepairNoticeSink sink);

// Hands text to the sink in force.
void tellRepair(std::string_view text);

}  // namespace zentavo::platform
