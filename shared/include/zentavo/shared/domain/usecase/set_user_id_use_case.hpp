#pragma once

// SetUserIdUseCase: keeps the host's user identifier for the headers of later requests.

#include "zentavo/shared/domain/usecase/use_case.hpp"

#include <string>

namespace zentavo::core {

struct SetUserIdParams {
  std::string id;
  bool operator==(const SetUserIdParams&) const = default;
};

class SetUserIdUseCase : public UseCase<SetUserIdParams, void> {
 public:
  using Params = SetUserIdParams;
  using UseCase::UseCase;
};

}  // namespace zentavo::core
