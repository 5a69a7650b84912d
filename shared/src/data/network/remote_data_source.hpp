#pragma once
// RemoteDataSource: the back end's two calls as the data layer sees them, each ending in a value
// or an internal failure. Implementations block the calling thread (a worker of the pool) for the
// exchange and may be called from several workers at once.

#include <vector>

#include "zentavo/network-contract/backend/client/api_service.hpp"
#include "zentavo/network-contract/view/quarv/check_response.hpp"
#include "zentavo/network-contract/view/quarv/check_result.hpp"
#include "zentavo/network-contract/view/quarv/device_response.hpp"
#include "zentavo/shared/domain/repository/repository_result.hpp"

namespace zentavo::core {

class RemoteDataSource {
 public:
  virtual ~RemoteDataSource() = default;

  // Registers the device described by `deviceData`, with `metadata` as extra request headers.
  virtual RepositoryResult<client::DeviceResponse> registerDevice(
      const client::RegistrationParams& deviceData, const client::Metadata& metadata) = 0;
  // Submits the results of a pass.
  virtual RepositoryResult<client::CheckResponse> checks(
      const std::vector<client::CheckResult>& checkResults, const client::Metadata& metadata) = 0;
};

}  // namespace zentavo::core
