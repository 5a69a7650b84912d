#pragma once

// InitializeArguments: the five texts that the host hands initialize(), kept as given. The API key
// and the client secret are secrets: nothing writes them to a log.

#include <string>

namespace zentavo::sdk {

struct InitializeArguments {
  std::string apiBaseUrl;
  std::string apiKey;
  std::string authTokenUrl;
  std::string clientId;
  std::string clientSecret;
};

}  // namespace zentavo::sdk
