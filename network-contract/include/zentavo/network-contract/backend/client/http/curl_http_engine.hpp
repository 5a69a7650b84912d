#pragma once

// CurlHttpEngine: the default transport, over libcurl. It keeps a pool of easy handles so that
// connections are reused between requests; each request borrows one handle for its duration, so
// execute() may be called from several threads at once. TLS peer and host verification keep
// libcurl's defaults (on). Only http and https URLs are accepted; redirects are not followed.
// An answer is read up to HttpEngineSettings::maxAnswerBytes of body (and as much of header
// lines); past that the transfer is cut and execute() throws HttpTransportError.
//
// Owned by the HTTP clients that use it (shared); it must outlive every call in flight.

#include <memory>
#include <mutex>
#include <vector>

#include "zentavo/network-contract/backend/client/http/http_engine.hpp"

namespace zentavo::client {

class CurlHttpEngine final : public HttpEngine {
 public:
  explicit CurlHttpEngine(HttpEngineSettings settings = {});
  ~CurlHttpEngine() override;
  CurlHttpEngine(const CurlHttpEngine&) = delete;
  CurlHttpEngine& operator=(const CurlHttpEngine&) = delete;

  HttpResponse execute(const HttpRequest& request) override;

  const HttpEngineSettings& settings() const { return settings_; }

 private:
  void* borrowHandle();
  void returnHandle(void* handle, bool reusable);

  const HttpEngineSettings settings_;
  std::mutex mutex_;         // guards idle_
  std::vector<void*> idle_;  // CURL easy handles not in use, each with its own live connections
};

}  // namespace zentavo::client
