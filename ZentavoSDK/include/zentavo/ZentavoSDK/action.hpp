#pragma once

// Action: the back end's verdict on the device, handed to the check completion. The SDK makes
// every Action; the host owns the ones it receives and may read and change both properties. A
// plain value: copy it freely.

#include <string>
#include <utility>

#include "zentavo/ZentavoSDK/action_type.hpp"

namespace zentavo::sdk {

class CheckObserver;

class Action {
 public:
  ActionType actionType() const { return actionType_; }
  void setActionType(ActionType actionType) { actionType_ = actionType; }

  // The back end's ticket for this verdict, as it sent it.
  const std::string& signature() const { return signature_; }
  void setSignature(std::string signature) { signature_ = std::move(signature); }

 private:
  friend class CheckObserver;
  Action(ActionType actionType, std::string signature)
      : actionType_(actionType), signature_(std::move(signature)) {}

  ActionType actionType_;
  std::string signature_;
};

}  // namespace zentavo::sdk
