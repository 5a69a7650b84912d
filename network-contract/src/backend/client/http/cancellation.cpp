/*
 * Cancels once and wakes each watch registered at that moment; a Watch registers its wake-up for
 * its lifetime, and both sides take the same mutex.
 */
#include "zentavo/network-contract/backend/client/http/cancellation.hpp"

#include <algorithm>

namespace zentavo::client {

void Cancellation::cancel() {
  std::lock_guard lock(mutex_);
  // A repeated cancel finds the flag already set and wakes nobody again.
  if (cancelled_.exchange(true, std::memory_order_acq_rel))
    return;
  for (Watch* watch : watches_)
    watch->wake_();
}

Cancellation::Watch::Watch(Cancellation& cancellation, std::function<void()> wake)
    : cancellation_(cancellation), wake_(std::move(wake)) {
  std::lock_guard lock(cancellation_.mutex_);
  cancellation_.watches_.push_back(this);
}

Cancellation::Watch::~Watch() {
  // Holding the mutex makes destruction wait until a running cancel has finished its wake-ups.
  std::lock_guard lock(cancellation_.mutex_);
  auto& watches = cancellation_.watches_;
  watches.erase(std::find(watches.begin(), watches.end(), this));
}

}  // namespace zentavo::client
