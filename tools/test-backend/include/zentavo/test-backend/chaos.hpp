#pragma once

// The back end's random mode. While it is on, each request of a chosen route draws, from the
// seed and the request's own number (the n-th such request since the mode was switched on),
// either the protocol's own answer or one fault. The same seed gives the same sequence of draws,
// so a run whose requests arrive in the same order meets the same faults. Plain values and pure
// functions: safe from any thread.

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zentavo/test-backend/recorded_request.hpp"

namespace zentavo::testbackend {

struct ChaosConfig {
  std::uint64_t seed = 1;
  // Share of requests, from 0 to 1, that draw a fault; the others get the protocol's answer.
  double faultRate = 0.5;
  // How long a Fault::Delay answer is held: set it beyond the client's time-out.
  std::chrono::milliseconds delay{1000};
  // The routes that draw; requests of other routes are answered as usual.
  std::vector<Route> routes{Route::Register, Route::Check, Route::Token};
};

// What one request drew. `bits` picks the details of a fault (its status, its body, where an
// answer is cut).
struct ChaosDraw {
  Fault fault = Fault::None;
  std::uint64_t bits = 0;
};

// Every fault, Fault::None excepted, in declaration order.
const std::vector<Fault>& allFaults();

// The draw of the request numbered `requestNumber` (counted from 0).
ChaosDraw drawChaos(const ChaosConfig& config, std::uint64_t requestNumber);

}  // namespace zentavo::testbackend
