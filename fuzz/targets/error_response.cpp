// Fuzz target: the ErrorResponse answer reader.

#include <cstddef>
#include <cstdint>

#include "answer_reader.hpp"
#include "zentavo/network-contract/view/common/error_response.hpp"

// Views the input as text without copying and runs the shared reader check for ErrorResponse; it
// always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zentavo::fuzz::fuzzAnswerReader<zentavo::client::ErrorResponse>(
      zentavo::fuzz::textOf(data, size));
  return 0;
}
