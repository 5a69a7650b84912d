/*
 * Maps an internal failure to the public Failure the host sees; a null pointer and any kind
 * without its own public counterpart both become UnknownError.
 */
#include "zentavo/shared/core/failure.hpp"

namespace zentavo::core {

Failure toPublicFailure(const exceptions::FailurePtr& failure) {
  // Checked before kind() is read, since kind() on a null pointer would dereference it.
  if (failure == nullptr) {
    return Failure::UnknownError();
  }
  switch (failure->kind()) {
    case exceptions::FailureKind::NetworkConnection:
      return Failure::NetworkConnection();
    case exceptions::FailureKind::NoActiveApiKey:
      return Failure::NoActiveApiKey();
    case exceptions::FailureKind::ServerError:
      return Failure::ServerError();
    case exceptions::FailureKind::NotInitialized:
      return Failure::NotInitialized();
    default:
      return Failure::UnknownError();
  }
}

}  // namespace zentavo::core
