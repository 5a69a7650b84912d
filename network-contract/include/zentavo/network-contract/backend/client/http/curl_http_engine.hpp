#pragma once

// CurlHttpEngine: the default transport, over libcurl. It keeps a pool of handles (a multi handle
// with its easy handle) so that connections are reused between requests; each request borrows
// one for its duration, so execute() may be called from several threads at once. A request's
// cancellation wakes its transfer wherever it waits (name resolution, connection, answer), which
// then ends at once with HttpTransferAbandoned. TLS peer and host verification keep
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
  // A multi handle (CURLM*), which keeps the live connections, and the easy handle (CURL*) that
  // runs one transfer at a time in it.
  struct Handles {
    void* multi = nullptr;
    void* easy = nullptr;
  };
  Handles borrowHandles();
  void returnHandles(Handles handles, bool reusable);

  const HttpEngineSettings settings_;
  std::mutex mutex_;           // guards idle_
  std::vector<Handles> idle_;  // handles not in use, each with its own live connections
};

}  // namespace zentavo::client
