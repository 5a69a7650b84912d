/*
 * Converts an error record of two text fields, an error code and a description, between its
 * immutable value form, a JSON object and a one-line text form, and hashes it field by field.
 * copy() builds a new record in which each set member of Changes replaces its field and each unset
 * member keeps the current one. fromJson reads both members as text through MemberReader, and
 * toJson writes them back under the same keys in the same order.
 */
#include "zentavo/network-contract/view/common/error_response.hpp"

#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
// Both fromJson and toJson use these keys, so reading and writing agree on the member names.
constexpr std::string_view kErrorCode = "error_code";
constexpr std::string_view kDescription = "description";
}  // namespace

ErrorResponse::ErrorResponse(std::string errorCode, std::string description)
    : errorCode_(std::move(errorCode)), description_(std::move(description)) {}

ErrorResponse ErrorResponse::copy(const Changes& changes) const {
  return ErrorResponse(changes.errorCode.value_or(errorCode_),
                       changes.description.value_or(description_));
}

std::string ErrorResponse::toString() const {
  return record_support::TextForm("ErrorResponse")
      .field("errorCode", errorCode_)
      .field("description", description_)
      .str();
}

ErrorResponse ErrorResponse::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  return ErrorResponse(members.text(kErrorCode), members.text(kDescription));
}

nlohmann::ordered_json ErrorResponse::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kErrorCode] = errorCode_;
  json[kDescription] = description_;
  return json;
}

std::ostream& operator<<(std::ostream& out, const ErrorResponse& response) {
  return out << response.toString();
}

}  // namespace zentavo::client

// Hashes the fields in declaration order through hashFields, so two records that are equal under
// operator== hash alike.
std::size_t std::hash<zentavo::client::ErrorResponse>::operator()(
    const zentavo::client::ErrorResponse& response) const noexcept {
  return zentavo::client::record_support::hashFields(response.errorCode(), response.description());
}
