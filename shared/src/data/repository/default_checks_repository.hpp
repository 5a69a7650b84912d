#pragma once
// DefaultChecksRepository: submits a pass's results through the remote data source, each in its
// wire form and in the pass's order. Holds only its data source; callable from any worker.

#include <memory>

#include "data/network/remote_data_source.hpp"
#include "zentavo/shared/domain/repository/checks_repository.hpp"

namespace zentavo::core {

class DefaultChecksRepository final : public ChecksRepository {
 public:
  explicit DefaultChecksRepository(std::shared_ptr<RemoteDataSource> remoteDataSource)
      : remoteDataSource_(std::move(remoteDataSource)) {}

  const std::shared_ptr<RemoteDataSource>& remoteDataSource() const { return remoteDataSource_; }

  // An empty list is sent too.
  RepositoryResult<client::CheckResponse> sendChecks(
      const std::vector<CheckResult>& results, const client::Metadata& deviceMetadata) override;

 private:
  std::shared_ptr<RemoteDataSource> remoteDataSource_;
};

}  // namespace zentavo::core
