/*
 * Stores the given user identifier in the identifiers repository; the result carries no value.
 */
#include "zentavo/shared/domain/usecase/set_user_id_use_case.hpp"

namespace zentavo::core {

SetUserIdUseCase::Outcome SetUserIdUseCase::execute(const SetUserIdParams& parameters) {
  identifiersRepository_->setUserId(parameters.id);
  return {};
}

}  // namespace zentavo::core
