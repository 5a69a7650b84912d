/*
 * Turns a seed and a request number into a draw that depends on nothing else and stores nothing
 * between calls. The number is mixed, XORed with the seed and mixed again; that value decides
 * whether a fault is drawn, the next mix which fault, and a third the detail bits.
 */
#include "zentavo/test-backend/chaos.hpp"

namespace zentavo::testbackend {
namespace {

// SplitMix64: a small, well-mixed step from one 64-bit value to the next.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

const std::vector<Fault>& allFaults() {
  static const std::vector<Fault> faults{
      Fault::Unauthorized,       Fault::ServerErrorWithBody, Fault::ServerErrorWithoutBody,
      Fault::ServerErrorChunked, Fault::MalformedJson,       Fault::TruncatedJson,
      Fault::TruncatedTransfer,  Fault::ConnectionReset,     Fault::Delay,
  };
  return faults;
}

ChaosDraw drawChaos(const ChaosConfig& config, std::uint64_t requestNumber) {
  const std::uint64_t first = mix(config.seed ^ mix(requestNumber));
  const std::uint64_t second = mix(first);
  // The top 53 bits as a number in [0, 1).
  const double chance = static_cast<double>(first >> 11) * 0x1.0p-53;
  ChaosDraw draw;
  draw.bits = mix(second);
  if (chance < config.faultRate) {
    const auto& faults = allFaults();
    // Picks among the nine faults by remainder.
    draw.fault = faults[second % faults.size()];
  }
  return draw;
}

}  // namespace zentavo::testbackend
