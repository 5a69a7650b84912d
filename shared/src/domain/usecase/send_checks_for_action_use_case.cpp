/*
 * Sends the given checks with request headers built from the device identifier, the observed
 * location and the stored user identifier. It turns the back end's answer into an action and its
 * ticket. Repository failures come back as a UseCaseError, either as an error result or as a
 * raised failure caught at the end.
 */
#include "zentavo/shared/domain/usecase/send_checks_for_action_use_case.hpp"

#include "zentavo/network-contract/view/quarv/headers.hpp"
#include "zentavo/shared/common/util/enum_names.hpp"

namespace zentavo::core {

client::Metadata SendChecksForActionUseCase::headers(const std::string& deviceId,
                                                     const BaseLocation& location,
                                                     bool isForeground,
                                                     const Identifiers& identifiers) {
  client::Metadata headers;
  // An empty location adds no header; otherwise the location header comes first, and its value
  // depends on whether the app is in the foreground.
  if (!location.isEmpty()) {
    headers.emplace_back(client::headerName(client::Headers::DEVICE_LAST_LOCATION),
                         location.toMetadata(isForeground));
  }
  headers.emplace_back(client::headerName(client::Headers::DEVICE_ID), deviceId);
  // The user header is left out until a user identifier has been set.
  if (!identifiers.userId().empty())
    headers.emplace_back(client::headerName(client::Headers::USER_ID), identifiers.userId());
  return headers;
}

SendChecksForActionUseCase::Outcome SendChecksForActionUseCase::execute(
    const SendChecksForActionParameters& parameters) {
  try {
    auto deviceId = deviceRepository_->getID();
    if (!deviceId.has_value())
      exceptions::raise(deviceId.error());
    const BaseLocation location = systemObserver_->getLocation();
    const client::Metadata metadata = headers(*deviceId, location, parameters.isForeground,
                                              identifiersRepository_->getIdentifiers());

    auto sent = checksRepository_->sendChecks(parameters.checks, metadata);
    if (!sent.has_value())
      return Unexpected(UseCaseError(std::move(sent).error()));
    // An action that names no entry raises std::invalid_argument, which invoke() turns into a
    // failed result.
    const Action action = enumValueOf<Action>(sent->action());
    return std::make_pair(action, sent->ticket());
  } catch (const exceptions::FailurePtr& failure) {
    return Unexpected(UseCaseError(failure));
  }
}

}  // namespace zentavo::core
