/*
 * Converts each domain check result to its server form, keeping the input order, and submits the
 * whole list through the remote data source.
 */
#include "data/repository/default_checks_repository.hpp"

namespace zentavo::core {

RepositoryResult<client::CheckResponse> DefaultChecksRepository::sendChecks(
    const std::vector<CheckResult>& results, const client::Metadata& deviceMetadata) {
  std::vector<client::CheckResult> wire;
  wire.reserve(results.size());
  for (const auto& result : results)
    wire.push_back(result.toServerCheckResult());
  return remoteDataSource_->checks(wire, deviceMetadata);
}

}  // namespace zentavo::core
