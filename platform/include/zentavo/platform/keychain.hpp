#pragma once

// Keychain: the device's store of generic-password items, each found by its service and account
// and holding a few bytes of data. Implementations are safe to call from any thread; calls are
// synchronous and may block on the disk, so callers keep them off the main queue. An item's data
// never appears in a status, a log line or an error text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zentavo::platform {

// The outcome of a keychain call, with the phone's status numbers.
enum class KeychainStatus : int {
  success = 0,
  itemNotFound = -25300,
  duplicateItem = -25299,
  ioFailure = -36,
  invalidParameter = -50,
  // Something stands where the item should be that is no item: a folder, a FIFO, a symbolic
  // link, a file far larger than any item. It stays unreadable until it is deleted.
  damagedItem = -26275,
};

// "success", "itemNotFound", ...
std::string_view toString(KeychainStatus status);

class Keychain {
 public:
  virtual ~Keychain() = default;

  // Adds an item; duplicateItem when one with this service and account exists already (it is left
  // unchanged).
  virtual KeychainStatus add(std::string_view service, std::string_view account,
                             std::string_view data) = 0;

  // Copies the data of the item into data; itemNotFound when there is none, damagedItem when what
  // is there is no item (data is then left unchanged).
  virtual KeychainStatus copyMatching(std::string_view service, std::string_view account,
                                      std::string& data) = 0;

  // Replaces the data of an existing item; itemNotFound when there is none.
  virtual KeychainStatus update(std::string_view service, std::string_view account,
                                std::string_view data) = 0;

  // Deletes the item of this service and account or, without an account, every item of the
  // service; itemNotFound when nothing matched.
  virtual KeychainStatus deleteItems(std::string_view service,
                                     std::optional<std::string_view> account) = 0;

  // Runs step while no other step given to this call runs over the same items, in this process or
  // in another one: for a check, a write and a read-back that must be one step. The exclusion is
  // held only while step runs, and waited for a few seconds at most: when it cannot be had, step
  // runs all the same and the status says so (ioFailure); success otherwise. step may call the
  // other members.
  virtual KeychainStatus runExclusively(const std::function<void()>& step) = 0;

  // Why the latest add(), update() or deleteItems() of the calling thread answered ioFailure: the
  // file or folder and the system's reason ("/data/keychain: Permission denied"); empty when none
  // is known.
  virtual std::string failureDetail() const { return {}; }
};

}  // namespace zentavo::platform
