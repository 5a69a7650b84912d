#pragma once

// The Linux keychain: one file per item in a private folder ("keychain" in the application's data
// folder). The folder is made 0700 and every item file 0600, and both are put back when found
// looser; items are written atomically. A file is named by the base64url forms of the service and
// the account, so no service or account can name a path outside the folder. What stands in an
// item's place and is no regular file of an item's size is a damaged item: read as such, never
// followed, deleted like an item, or set aside beside it (setAside) when it cannot be deleted (a
// folder with something in it). Something that is no folder in the folder's own place is set aside
// too, and the folder made anew; each set-aside is told through tellRepair, and so is one that
// cannot be made (as a failure, with the path and the system's reason, which failureDetail() then
// gives as well). runExclusively locks the file ".lock" of the folder (flock); the folder's own
// repair takes the lock of "keychain.lock" beside it (makePrivateFolderSettingAside).

#include "zentavo/base/result.hpp"
#include "zentavo/platform/keychain.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zentavo::platform::detail {

// "<base64url(service)>.<base64url(account)>.item", or nothing when that is longer than a file
// name may be.
std::optional<std::string> keychainFileName(std::string_view service, std::string_view account);

class FileKeychain final : public Keychain {
 public:
  // folder names the keychain folder at the moment of each call (nothing when there is no data
  // folder, which fails every call with ioFailure).
  explicit FileKeychain(std::function<std::optional<std::filesystem::path>()> folder);

  KeychainStatus add(std::string_view service, std::string_view account,
                     std::string_view data) override;
  KeychainStatus copyMatching(std::string_view service, std::string_view account,
                              std::string& data) override;
  KeychainStatus update(std::string_view service, std::string_view account,
                        std::string_view data) override;
  KeychainStatus deleteItems(std::string_view service,
                             std::optional<std::string_view> account) override;
  KeychainStatus runExclusively(const std::function<void()>& step) override;
  std::string failureDetail() const override;

 private:
  struct ItemLocation {
    std::filesystem::path folder;  // the keychain folder
    std::filesystem::path file;    // the item's file in it
  };
  // Where the item of `service` and `account` lives, or why it cannot: a file name too long
  // (invalidParameter) or no data folder (ioFailure). Called with the keychain's lock held.
  Result<ItemLocation, KeychainStatus> locateItem(std::string_view service,
                                                  std::string_view account) const;

  std::function<std::optional<std::filesystem::path>()> folder_;
};

}  // namespace zentavo::platform::detail
