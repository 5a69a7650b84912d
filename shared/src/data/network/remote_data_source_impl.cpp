/*
 * Wraps the API service's two calls so that each first checks the network connection, then returns
 * the service's value or its client failure converted to an internal one.
 */
#include "data/network/remote_data_source_impl.hpp"

#include <utility>

#include "common/exceptions/to_sdk_failure.hpp"

namespace zentavo::core {
namespace {

// Moves a successful value out, and turns a client failure into the internal failure that the
// repositories expect.
template <class T>
RepositoryResult<T> mapFailure(Result<T, client::Failure> answer) {
  if (!answer.has_value())
    return Unexpected(exceptions::toSDKFailure(answer.error()));
  return std::move(answer).value();
}

}  // namespace

RepositoryResult<client::DeviceResponse> RemoteDataSourceImpl::registerDevice(
    const client::RegistrationParams& deviceData, const client::Metadata& metadata) {
  // Checked before the service is called, so an offline device sends nothing.
  if (!networkConnection_->isConnected())
    return Unexpected(exceptions::Failure::NetworkConnection());
  return mapFailure(apiService_->registerDevice(deviceData, metadata));
}

RepositoryResult<client::CheckResponse> RemoteDataSourceImpl::checks(
    const std::vector<client::CheckResult>& checkResults, const client::Metadata& metadata) {
  if (!networkConnection_->isConnected())
    return Unexpected(exceptions::Failure::NetworkConnection());
  return mapFailure(apiService_->check(checkResults, metadata));
}

}  // namespace zentavo::core
