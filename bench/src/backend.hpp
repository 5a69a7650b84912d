#pragma once

// The local back end that every benchmark talks to, run as a process of its own so that its work
// is counted neither in this process's instructions nor in its memory. Started once by the
// benchmark run; probe processes reach it through its base URL.

#include <memory>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace zentavo::bench {

// What the SDK needs to reach the back end and be let in.
struct BackendAccess {
  std::string baseUrl;
  std::string apiKey = "bench-key";
  std::string clientId = "bench-client";
  std::string clientSecret = "bench-secret";

  std::string tokenUrl() const { return baseUrl + "/oauth/token"; }
};

class BackendProcess {
 public:
  // Starts the back end on 127.0.0.1, on a free port, asking at registration for `checkTypes`.
  explicit BackendProcess(const std::vector<std::string>& checkTypes);

  const BackendAccess& access() const { return access_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  BackendAccess access_;
};

}  // namespace zentavo::bench
