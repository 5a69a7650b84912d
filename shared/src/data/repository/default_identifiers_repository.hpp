#pragma once
// DefaultIdentifiersRepository: keeps the user identifier in memory only, the empty text until
// the host sets one. Shared by the device repository and the use cases; every member may be
// called from any thread.

#include <mutex>
#include <string>

#include "zentavo/shared/domain/repository/identifiers_repository.hpp"

namespace zentavo::core {

class DefaultIdentifiersRepository final : public IdentifiersRepository {
 public:
  DefaultIdentifiersRepository() = default;

  void setUserId(std::string id) override;
  Identifiers getIdentifiers() override;

 private:
  std::mutex mutex_;
  std::string userId_;  // guarded by mutex_
};

}  // namespace zentavo::core
