#pragma once
// RemoteDataSourceImpl: the back end's calls behind the network check, with the client's failures
// turned into internal ones. Holds only the service and the network check; callable from any
// worker, several at once.

#include <memory>

#include "common/util/network_connection.hpp"
#include "data/network/remote_data_source.hpp"
#include "zentavo/network-contract/backend/client/api_service.hpp"

namespace zentavo::core {

class RemoteDataSourceImpl final : public RemoteDataSource {
 public:
  RemoteDataSourceImpl(std::shared_ptr<client::ApiService> apiService,
                       std::shared_ptr<NetworkConnection> networkConnection)
      : apiService_(std::move(apiService)), networkConnection_(std::move(networkConnection)) {}

  const std::shared_ptr<client::ApiService>& apiService() const { return apiService_; }
  const std::shared_ptr<NetworkConnection>& networkConnection() const { return networkConnection_; }

  // Without a connection: NetworkConnection at once, and no request. Otherwise the service's
  // answer, a failure converted with toSDKFailure.
  RepositoryResult<client::DeviceResponse> registerDevice(
      const client::RegistrationParams& deviceData, const client::Metadata& metadata) override;
  RepositoryResult<client::CheckResponse> checks(
      const std::vector<client::CheckResult>& checkResults,
      const client::Metadata& metadata) override;

 private:
  std::shared_ptr<client::ApiService> apiService_;
  std::shared_ptr<NetworkConnection> networkConnection_;
};

}  // namespace zentavo::core
