/*
 * Holds a response of two text fields, action and ticket, and converts it between a JSON object, a
 * text form and a hash. fromJson reads both members with text(), and toJson writes both
 * unconditionally in the same order. copy() keeps a field whenever its Changes member is unset.
 */
#include "zentavo/network-contract/view/quarv/check_response.hpp"

#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
constexpr std::string_view kAction = "action";
constexpr std::string_view kTicket = "ticket";
}  // namespace

CheckResponse::CheckResponse(std::string action, std::string ticket)
    : action_(std::move(action)), ticket_(std::move(ticket)) {}

CheckResponse CheckResponse::copy(const Changes& changes) const {
  // value_or keeps a field only when its Changes member is empty; a set member holding an empty
  // string still replaces the field.
  return CheckResponse(changes.action.value_or(action_), changes.ticket.value_or(ticket_));
}

std::string CheckResponse::toString() const {
  return record_support::TextForm("CheckResponse")
      .field("action", action_)
      .field("ticket", ticket_)
      .str();
}

CheckResponse CheckResponse::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  return CheckResponse(members.text(kAction), members.text(kTicket));
}

nlohmann::ordered_json CheckResponse::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kAction] = action_;
  json[kTicket] = ticket_;
  return json;
}

std::ostream& operator<<(std::ostream& out, const CheckResponse& response) {
  return out << response.toString();
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::CheckResponse>::operator()(
    const zentavo::client::CheckResponse& response) const noexcept {
  return zentavo::client::record_support::hashFields(response.action(), response.ticket());
}
