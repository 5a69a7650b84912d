#pragma once
// ChecksRepository: submits the results of a pass to the back end. Implementations block the
// calling thread (a worker of the pool) while the back end answers, and may be called from
// several workers at once.

#include <vector>

#include "zentavo/network-contract/backend/client/api_service.hpp"
#include "zentavo/network-contract/view/quarv/check_response.hpp"
#include "zentavo/shared/common/models/check_result.hpp"
#include "zentavo/shared/domain/repository/repository_result.hpp"

namespace zentavo::core {

class ChecksRepository {
 public:
  virtual ~ChecksRepository() = default;

  // Sends `results` in their order, with `deviceMetadata` as extra request headers in their
  // order.
  virtual RepositoryResult<client::CheckResponse> sendChecks(
      const std::vector<CheckResult>& results, const client::Metadata& deviceMetadata) = 0;
};

}  // namespace zentavo::core
