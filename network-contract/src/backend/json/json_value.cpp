#include "zentavo/network-contract/backend/json/json_value.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>

namespace zentavo::client {

namespace {

// For a JSON number whose value is out of a double's range: true when it lies below the smallest
// double (it then reads as a zero), false when it lies above the largest. The two cases are
// hundreds of decimal orders apart, so the decimal exponent of the first significant digit decides:
// below zero means a magnitude under 1.
bool isBelowDoubleRange(std::string_view token) {
  const std::size_t mantissaEnd = std::min(token.find_first_of("eE"), token.size());
  const std::string_view mantissa = token.substr(0, mantissaEnd);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t firstSignificant = mantissa.find_first_of("123456789");
  if (firstSignificant == std::string_view::npos)
    return true;  // all zeros: never out of range, but a zero is below any bound
  // The written exponent; one beyond 64 bits is saturated, which keeps its sign and its effect.
  std::int64_t exponent = 0;
  if (mantissaEnd < token.size()) {
    std::string_view digits = token.substr(mantissaEnd + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
      digits.remove_prefix(1);
    constexpr std::int64_t kSaturated = std::int64_t{1} << 62;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc() ||
        exponent > kSaturated)
      exponent = kSaturated;
    if (negative)
      exponent = -exponent;
  }
  const auto leading = firstSignificant < point
                           ? static_cast<std::int64_t>(point - firstSignificant - 1)
                           : -static_cast<std::int64_t>(firstSignificant - point);
  return leading + exponent < 0;
}

const JsonValue::Array kNoElements;
const JsonValue::Object kNoMembers;
const std::string kNoCharacters;

}  // namespace

std::optional<nlohmann::json> strictNumber(std::string_view characters) {
  const char* first = characters.data();
  const char* last = characters.data() + characters.size();
  if (characters.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t signedValue = 0;
    if (auto [end, ec] = std::from_chars(first, last, signedValue); ec == std::errc())
      return signedValue;
    std::uint64_t unsignedValue = 0;
    if (!characters.empty() && characters.front() != '-') {
      if (auto [end, ec] = std::from_chars(first, last, unsignedValue); ec == std::errc())
        return unsignedValue;
    }
  }
  double floatValue = 0;
  if (auto [end, ec] = std::from_chars(first, last, floatValue); ec != std::errc()) {
    if (!isBelowDoubleRange(characters))
      return std::nullopt;
    floatValue = !characters.empty() && characters.front() == '-' ? -0.0 : 0.0;
  }
  return floatValue;
}

JsonValue JsonValue::boolean(bool value) {
  return JsonValue(Storage(value));
}

JsonValue JsonValue::number(std::string characters) {
  return JsonValue(Storage(NumberCharacters{std::move(characters)}));
}

JsonValue JsonValue::text(std::string value) {
  return JsonValue(Storage(std::move(value)));
}

JsonValue JsonValue::array(Array elements) {
  return JsonValue(Storage(std::make_shared<const Array>(std::move(elements))));
}

JsonValue JsonValue::object(Object members) {
  return JsonValue(Storage(std::make_shared<const Object>(std::move(members))));
}

bool JsonValue::booleanValue() const noexcept {
  const bool* value = std::get_if<bool>(&value_);
  return value != nullptr && *value;
}

const std::string& JsonValue::characters() const noexcept {
  if (const auto* number = std::get_if<NumberCharacters>(&value_))
    return number->characters;
  if (const auto* text = std::get_if<std::string>(&value_))
    return *text;
  return kNoCharacters;
}

const JsonValue::Array& JsonValue::elements() const noexcept {
  const auto* array = std::get_if<std::shared_ptr<const Array>>(&value_);
  return array != nullptr ? **array : kNoElements;
}

const JsonValue::Object& JsonValue::members() const noexcept {
  const auto* object = std::get_if<std::shared_ptr<const Object>>(&value_);
  return object != nullptr ? **object : kNoMembers;
}

nlohmann::json JsonValue::toStrictJson() const {
  switch (kind()) {
    case Kind::Null:
      return nullptr;
    case Kind::Boolean:
      return booleanValue();
    case Kind::Number:
      // The reader refuses numbers beyond a double's range; null would stand for one made by hand.
      return strictNumber(characters()).value_or(nullptr);
    case Kind::Text:
      return characters();
    case Kind::Array: {
      nlohmann::json array = nlohmann::json::array();
      for (const auto& element : elements())
        array.push_back(element.toStrictJson());
      return array;
    }
    case Kind::Object: {
      nlohmann::json object = nlohmann::json::object();
      for (const auto& [key, member] : members())
        object[key] = member.toStrictJson();
      return object;
    }
  }
  return nullptr;
}

bool operator==(const JsonValue& a, const JsonValue& b) {
  if (a.kind() != b.kind())
    return false;
  switch (a.kind()) {
    case JsonValue::Kind::Null:
      return true;
    case JsonValue::Kind::Boolean:
      return a.booleanValue() == b.booleanValue();
    case JsonValue::Kind::Number:
    case JsonValue::Kind::Text:
      return a.characters() == b.characters();
    case JsonValue::Kind::Array:
      return a.elements() == b.elements();
    case JsonValue::Kind::Object:
      return a.members() == b.members();
  }
  return false;
}

}  // namespace zentavo::client
