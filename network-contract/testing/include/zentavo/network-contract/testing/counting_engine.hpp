#pragma once

// CountingEngine: an HttpEngine for tests that hands each request to another engine (a real
// one, or a function that answers) and counts the requests. Thread-safe.

#include <atomic>
#include <functional>
#include <memory>

#include "zentavo/network-contract/backend/client/http/http_engine.hpp"

namespace zentavo::client::fakes {

class CountingEngine final : public HttpEngine {
 public:
  using Answerer = std::function<HttpResponse(const HttpRequest&)>;

  explicit CountingEngine(std::shared_ptr<HttpEngine> inner)
      : answer_([inner](const HttpRequest& request) { return inner->execute(request); }) {}
  explicit CountingEngine(Answerer answer) : answer_(std::move(answer)) {}

  HttpResponse execute(const HttpRequest& request) override {
    ++requests_;
    return answer_(request);
  }

  int requests() const { return requests_; }

 private:
  Answerer answer_;
  std::atomic<int> requests_{0};
};

}  // namespace zentavo::client::fakes
