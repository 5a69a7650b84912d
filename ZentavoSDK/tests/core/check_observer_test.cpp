/*
 * Tests that CheckObserver passes each success or failure to its callback exactly once. A success
 * keeps the same-named action type and the ticket unchanged. A failure becomes the SDK error whose
 * raw value is the failure's name.
 */
#include "core/check_observer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zentavo::sdk {
namespace {

TEST(CheckObserverTest, EachCoreActionBecomesTheSameNamedActionTypeWithTheTicketUnchanged) {
  const std::vector<std::pair<core::Action, ActionType>> cases{
      {core::Action::BLOCK, ActionType::block},
      {core::Action::LIMIT_ACCESS, ActionType::limitAccess},
      {core::Action::MONITOR, ActionType::monitor},
      {core::Action::NOT_SAFE, ActionType::notSafe},
      {core::Action::SAFE, ActionType::safe},
  };
  for (const auto& [action, type] : cases) {
    std::vector<CheckOutcome> received;
    CheckObserver observer([&received](CheckOutcome outcome) { received.push_back(outcome); });
    // Building the ticket from the action's name gives each case a distinct signature, so a
    // mixed-up mapping would show.
    observer.onSuccess(action, "t:" + std::string(core::toString(action)));
    // ASSERT rather than EXPECT, so that the indexing below only runs when exactly one outcome
    // arrived.
    ASSERT_EQ(received.size(), 1u);
    ASSERT_TRUE(received[0].has_value());
    EXPECT_EQ(received[0]->actionType(), type);
    EXPECT_EQ(received[0]->signature(), "t:" + std::string(core::toString(action)));
  }
}

TEST(CheckObserverTest, EachPublicFailureBecomesTheSDKErrorOfTheSameName) {
  const std::vector<core::Failure> failures{
      core::Failure::NetworkConnection(),    core::Failure::ServerError(),
      core::Failure::NotInitialized(),       core::Failure::NoActiveApiKey(),
      core::Failure::NoRecipeFoundFailure(), core::Failure::NoChecksAvailableFailure(),
      core::Failure::UnknownError(),
  };
  for (const auto& failure : failures) {
    std::vector<CheckOutcome> received;
    CheckObserver observer([&received](CheckOutcome outcome) { received.push_back(outcome); });
    observer.onError(failure);
    ASSERT_EQ(received.size(), 1u);
    ASSERT_FALSE(received[0].has_value());
    std::string name = failure.toString();
    // This lower-cases only the first letter. For example, "NetworkConnection" becomes
    // "networkConnection", the raw value the SDK error must have.
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    EXPECT_EQ(rawValue(received[0].error()), name);
  }
}

}  // namespace
}  // namespace zentavo::sdk
