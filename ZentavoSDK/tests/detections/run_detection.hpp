#pragma once
// Runs a detection's detect() on the calling thread and returns the one result it delivered.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "zentavo/shared/detections/check_operation.hpp"

namespace zentavo::sdk::testing {

inline std::optional<core::CheckResult> runDetection(core::CheckOperation& detection,
                                                     core::TriggeredBy triggeredBy) {
  std::vector<core::CheckResult> results;
  detection.detect(triggeredBy,
                   [&results](core::CheckResult result) { results.push_back(std::move(result)); });
  EXPECT_EQ(results.size(), 1u) << "a detection completes exactly once";
  if (results.empty())
    return std::nullopt;
  return results.front();
}

// The result every detection delivers: no error text, durationMs 0, the given trigger.
inline core::CheckResult expectedResult(bool status, core::CheckType type,
                                        core::TriggeredBy triggeredBy) {
  return core::CheckResult(status, type, std::nullopt, 0, triggeredBy);
}

}  // namespace zentavo::sdk::testing
