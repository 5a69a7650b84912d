/*
 * Describes a UseCaseError, which holds either an internal failure or a captured exception.
 */
#include "zentavo/shared/domain/usecase/use_case_error.hpp"

#include <stdexcept>

namespace zentavo::core {

std::string UseCaseError::toString() const {
  if (const auto* internal = failure())
    return (*internal)->toString();
  // Without an internal failure, the stored exception is rethrown to read its message; one not
  // derived from std::exception gets a fixed text.
  try {
    std::rethrow_exception(exception());
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

Failure UseCaseError::toPublicFailure() const {
  if (const auto* internal = failure())
    return core::toPublicFailure(*internal);
  return Failure::UnknownError();
}

}  // namespace zentavo::core
