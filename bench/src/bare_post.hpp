#pragma once

// BarePost: the physical limit of a check's exchange: the same body POSTed to the same back end by
// libcurl alone, over one easy handle that keeps its connection alive between posts. One thread
// uses it at a time.

#include <string>
#include <vector>

#include "backend.hpp"
#include "zentavo/shared/common/models/check_result.hpp"

namespace zentavo::bench {

class BarePost {
 public:
  // Posts to baseUrl + `path`. Fetches a bearer token from the back end's token endpoint first;
  // throws std::runtime_error when that fails.
  BarePost(const BackendAccess& access, const std::string& path, std::string body);
  ~BarePost();
  BarePost(const BarePost&) = delete;
  BarePost& operator=(const BarePost&) = delete;

  // Sends the body once; true when the back end answered 200.
  bool post();

 private:
  void* curl_;
  void* headers_ = nullptr;
  std::string url_;
  std::string body_;
  std::string answer_;
};

// The body of the check call that sends `results`, exactly as the SDK's client writes it.
std::string checkRequestBody(const std::vector<core::CheckResult>& results);

}  // namespace zentavo::bench
