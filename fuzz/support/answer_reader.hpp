#pragma once

// The fuzz entry shared by the answer readers (decodeJson<Answer>, as the client reads a body).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "zentavo/network-contract/backend/json/json_decoding_error.hpp"
#include "zentavo/network-contract/backend/json/lenient_json.hpp"

namespace zentavo::fuzz {

// Reads `body` as an Answer. The reader either refuses it with its decoding error (any other
// exception escapes and stops the fuzzer) or gives an answer that can be printed, hashed, written
// and read back as the same value.
template <class Answer>
void fuzzAnswerReader(std::string_view body) {
  std::optional<Answer> answer;
  try {
    answer.emplace(client::decodeJson<Answer>(body));
  } catch (const client::JsonDecodingError&) {
    return;
  }
  static_cast<void>(answer->toString());
  static_cast<void>(std::hash<Answer>{}(*answer));

  const std::string written = client::writeJson(answer->toJson());
  std::optional<Answer> reread;
  try {
    reread.emplace(client::decodeJson<Answer>(written));
  } catch (const client::JsonDecodingError&) {
    propertyBroken("an answer that was read is written in a form that reads back");
  }
  require(*reread == *answer, "an answer written and read back is the same answer");
}

}  // namespace zentavo::fuzz
