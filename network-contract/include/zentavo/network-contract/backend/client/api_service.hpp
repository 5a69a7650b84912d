#pragma once

// ApiService: the back end as the core sees it, two calls that each end in a result. The calls
// block the calling thread until the exchange is over (the core runs them on its worker pool);
// they may run at the same time, from any threads. Expected failures come back as Failure
// values, never as exceptions.

#include <string>
#include <utility>
#include <vector>

#include "zentavo/base/result.hpp"
#include "zentavo/network-contract/backend/client/failure.hpp"
#include "zentavo/network-contract/view/quarv/check_response.hpp"
#include "zentavo/network-contract/view/quarv/check_result.hpp"
#include "zentavo/network-contract/view/quarv/device_response.hpp"

namespace zentavo::client {

// Text pairs in their own order: the device's registration parameters.
using RegistrationParams = std::vector<std::pair<std::string, std::string>>;
// Extra request headers, name and value, sent in this order.
using Metadata = std::vector<std::pair<std::string, std::string>>;

class ApiService {
 public:
  virtual ~ApiService() = default;

  // Registers the device: one KeyValue per pair of `params`, in order.
  virtual Result<DeviceResponse, Failure> registerDevice(const RegistrationParams& params,
                                                         const Metadata& metadata) = 0;
  // Submits the results of a pass.
  virtual Result<CheckResponse, Failure> check(const std::vector<CheckResult>& checks,
                                               const Metadata& metadata) = 0;
};

}  // namespace zentavo::client
