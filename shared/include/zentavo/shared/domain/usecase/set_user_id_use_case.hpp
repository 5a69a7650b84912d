#pragma once

// SetUserIdUseCase: keeps the host's user identifier for the headers of later requests. Never
// fails; runs on the dispatcher.

#include "zentavo/shared/domain/repository/identifiers_repository.hpp"
#include "zentavo/shared/domain/usecase/use_case.hpp"

#include <memory>
#include <string>

namespace zentavo::core {

struct SetUserIdParams {
  std::string id;
  bool operator==(const SetUserIdParams&) const = default;
};

class SetUserIdUseCase : public UseCase<SetUserIdParams, void> {
 public:
  using Params = SetUserIdParams;

  SetUserIdUseCase(std::shared_ptr<IdentifiersRepository> identifiersRepository,
                   asio::any_io_executor dispatcher)
      : UseCase(std::move(dispatcher)), identifiersRepository_(std::move(identifiersRepository)) {}

  const std::shared_ptr<IdentifiersRepository>& identifiersRepository() const {
    return identifiersRepository_;
  }

  // Stores parameters.id, the empty text included.
  Outcome execute(const SetUserIdParams& parameters) override;

 private:
  std::shared_ptr<IdentifiersRepository> identifiersRepository_;
};

}  // namespace zentavo::core
