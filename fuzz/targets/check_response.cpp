// Fuzz target: the CheckResponse answer reader.

#include <cstddef>
#include <cstdint>

#include "answer_reader.hpp"
#include "zentavo/network-contract/view/quarv/check_response.hpp"

// Passes the input bytes as text to fuzzAnswerReader: a refused body ends quietly, and an accepted
// one must round-trip unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zentavo::fuzz::fuzzAnswerReader<zentavo::client::CheckResponse>(
      zentavo::fuzz::textOf(data, size));
  return 0;
}
