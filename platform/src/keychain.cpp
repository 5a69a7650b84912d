/*
 * Gives each KeychainStatus a fixed text; a value outside the six cases falls through the switch
 * to "unknown".
 */
#include "zentavo/platform/keychain.hpp"

namespace zentavo::platform {

std::string_view toString(KeychainStatus status) {
  switch (status) {
    case KeychainStatus::success:
      return "success";
    case KeychainStatus::itemNotFound:
      return "itemNotFound";
    case KeychainStatus::duplicateItem:
      return "duplicateItem";
    case KeychainStatus::ioFailure:
      return "ioFailure";
    case KeychainStatus::invalidParameter:
      return "invalidParameter";
    case KeychainStatus::damagedItem:
      return "damagedItem";
  }
  return "unknown";
}

}  // namespace zentavo::platform
