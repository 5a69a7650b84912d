#pragma once

// What the platform's implementations repair on their own in the SDK's data folder (something
// that stands where an item or a folder of the SDK belongs, set aside) is told through one
// process-wide sink, which the core points at its log: a repair as a warning, a repair that could
// not be made (the path and the system's reason) as an error. Nothing is told while no sink is
// set. Both calls are safe from any thread; the sink is called on the thread of the repair.

#include <functional>
#include <string_view>

namespace zentavo::platform {

// How grave a notice is: a repair made, or one that could not be made.
enum class RepairOutcome { repaired, failed };

using RepairNoticeSink = std::function<void(RepairOutcome outcome, std::string_view text)>;

// Replaces the sink (an empty one tells nothing).
void setRepairNoticeSink(RepairNoticeSink sink);

// Hands text to the sink in force.
void tellRepair(std::string_view text, RepairOutcome outcome = RepairOutcome::repaired);

}  // namespace zentavo::platform
