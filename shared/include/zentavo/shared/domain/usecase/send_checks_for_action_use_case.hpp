#pragma once

// SendChecksForActionUseCase: sends the results of one pass with the identity headers and yields
// the back end's verdict (an action and its ticket).

#include "zentavo/shared/common/models/action.hpp"
#include "zentavo/shared/common/models/check_result.hpp"
#include "zentavo/shared/domain/usecase/use_case.hpp"

#include <string>
#include <utility>
#include <vector>

namespace zentavo::core {

struct SendChecksForActionParameters {
  std::vector<CheckResult> checks;
  bool isForeground = false;  // whether the application was in the foreground when the pass ended
  bool operator==(const SendChecksForActionParameters&) const = default;
};

class SendChecksForActionUseCase
    : public UseCase<SendChecksForActionParameters, std::pair<Action, std::string>> {
 public:
  using UseCase::UseCase;
};

}  // namespace zentavo::core
