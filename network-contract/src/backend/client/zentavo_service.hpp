#pragma once

// ZentavoService: the ApiService that the builder hands out. It passes both calls unchanged to
// the DefaultApiService it wraps and returns its results unchanged. Thread-safety as the wrapped
// service.

#include <memory>

#include "zentavo/network-contract/backend/client/api_service.hpp"

namespace zentavo::client {

class ZentavoService final : public ApiService {
 public:
  explicit ZentavoService(std::shared_ptr<ApiService> service) : service_(std::move(service)) {}

  Result<DeviceResponse, Failure> registerDevice(const RegistrationParams& params,
                                                 const Metadata& metadata) override {
    return service_->registerDevice(params, metadata);
  }
  Result<CheckResponse, Failure> check(const std::vector<CheckResult>& checks,
                                       const Metadata& metadata) override {
    return service_->check(checks, metadata);
  }

  const std::shared_ptr<ApiService>& service() const { return service_; }

 private:
  const std::shared_ptr<ApiService> service_;
};

}  // namespace zentavo::client
