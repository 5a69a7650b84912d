/*
 * Tests that NotificationCenter delivers posts only through its main-queue poster. A post from any
 * thread queues work, and observers run only when ManualMainQueue runs. The tests check delivery
 * order, removal before or during a delivery, and a center destroyed while deliveries are pending.
 */
#include "zentavo/platform/notification_center.hpp"
#include "zentavo/platform/testing/manual_main_queue.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zentavo::platform {
namespace {

class NotificationCenterTest : public ::testing::Test {
 protected:
  testing::ManualMainQueue main_;
  NotificationCenter center_{main_.poster()};
  std::vector<std::string> calls_;

  NotificationCenter::ObserverToken record(std::string_view name, std::string label) {
    // label is copied into the observer, so it stays valid after record returns.
    return center_.addObserver(name, [this, label] { calls_.push_back(label); });
  }
};

TEST_F(NotificationCenterTest, PostFromAnotherThreadIsDeliveredOnTheMainQueueInOrder) {
  record(UIApplicationWillResignActiveNotification, "resign-1");
  record(UIApplicationDidBecomeActiveNotification, "active");
  record(UIApplicationWillResignActiveNotification, "resign-2");

  std::thread poster([this] {
    center_.post(UIApplicationWillResignActiveNotification);
    center_.post(UIApplicationDidBecomeActiveNotification);
  });
  poster.join();
  EXPECT_TRUE(calls_.empty());  // nothing runs before the main queue does

  main_.runPending();
  // Delivered by post, then by registration: the resign post reaches both resign observers in the
  // order they were added, and then the active post runs.
  EXPECT_EQ(calls_, (std::vector<std::string>{"resign-1", "resign-2", "active"}));
}

TEST_F(NotificationCenterTest, RemovedObserverIsNotCalledByAPendingDelivery) {
  auto token = record(UIApplicationDidBecomeActiveNotification, "removed");
  record(UIApplicationDidBecomeActiveNotification, "kept");
  center_.post(UIApplicationDidBecomeActiveNotification);
  center_.removeObserver(token);
  center_.removeObserver(token);  // a second removal is ignored

  main_.runPending();
  EXPECT_EQ(calls_, (std::vector<std::string>{"kept"}));
}

TEST_F(NotificationCenterTest, ObserverMayRemoveALaterOneDuringADelivery) {
  std::optional<NotificationCenter::ObserverToken> later;
  center_.addObserver("name", [this, &later] {
    calls_.push_back("first");
    // later is set before the post, so by the time this observer runs the token is there.
    center_.removeObserver(*later);
  });
  later = record("name", "later");
  center_.post("name");
  main_.runPending();
  EXPECT_EQ(calls_, (std::vector<std::string>{"first"}));
}

TEST(NotificationCenterLifetimeTest, DeliveryPendingWhenTheCenterIsDestroyedCallsNobody) {
  testing::ManualMainQueue main;
  int calls = 0;
  {
    NotificationCenter center(main.poster());
    center.addObserver("name", [&calls] { ++calls; });
    center.post("name");
  }
  // The queued delivery still runs, counted as one task, but finds its center gone and calls no
  // observer.
  EXPECT_EQ(main.runPending(), 1u);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace zentavo::platform
