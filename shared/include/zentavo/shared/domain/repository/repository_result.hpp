#pragma once
// RepositoryResult<T>: what every operation of the data layer hands back, its value or an internal
// failure. A plain value: as thread-safe as T.

#include "zentavo/base/result.hpp"
#include "zentavo/shared/common/exceptions/failure.hpp"

namespace zentavo::core {

template <class T>
using RepositoryResult = Result<T, exceptions::FailurePtr>;

}  // namespace zentavo::core
