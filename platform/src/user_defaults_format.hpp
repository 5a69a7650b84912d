#pragma once

// The stored form of the Linux user defaults: one JSON object whose members each hold an object
// with one member that names the value's type: {"integer": 42}, {"text": "..."} or
// {"data": "<base64>"}. Pure functions: safe on any thread.

#include "zentavo/platform/user_defaults.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace zentavo::platform::detail {

// The object that a defaults file holds; content that is not a JSON object reads as an empty one.
nlohmann::json parseDefaultsFile(std::string_view content);

// The stored entry of a value.
nlohmann::json encodeDefaultsValue(const UserDefaults::Value& value);

// The value of a stored entry; nothing for an entry of any other shape (a missing or unknown tag,
// more than one member, an integer outside 64 bits, data that is not padded base64).
std::optional<UserDefaults::Value> decodeDefaultsValue(const nlohmann::json& entry);

}  // namespace zentavo::platform::detail
