// Fuzz target: the TokenInfo answer reader.

#include <cstddef>
#include <cstdint>

#include "answer_reader.hpp"
#include "backend/client/token_info.hpp"

// Runs the shared answer-reader check on TokenInfo; only a JsonDecodingError counts as a refusal,
// and other exceptions escape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zentavo::fuzz::fuzzAnswerReader<zentavo::client::TokenInfo>(zentavo::fuzz::textOf(data, size));
  return 0;
}
