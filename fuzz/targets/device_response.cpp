// Fuzz target: the DeviceResponse answer reader.

#include <cstddef>
#include <cstdint>

#include "answer_reader.hpp"
#include "zentavo/network-contract/view/quarv/device_response.hpp"

// Reads the input as a DeviceResponse body; any broken round-trip property aborts the run,
// otherwise the function returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zentavo::fuzz::fuzzAnswerReader<zentavo::client::DeviceResponse>(
      zentavo::fuzz::textOf(data, size));
  return 0;
}
