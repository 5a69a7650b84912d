/*
 * Wraps a list of CheckResult records as a request body and converts it to and from a JSON object
 * whose "checks" member is an array of each result's own JSON form. The list order is kept by
 * fromJson, toJson, the text form and the hash, and each element is converted by CheckResult's own
 * methods.
 */
#include "zentavo/network-contract/view/quarv/check_request.hpp"

#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
constexpr std::string_view kChecks = "checks";
}  // namespace

CheckRequest::CheckRequest(std::vector<CheckResult> checks) : checks_(std::move(checks)) {}

CheckRequest CheckRequest::copy(const Changes& changes) const {
  return CheckRequest(changes.checks.value_or(checks_));
}

std::string CheckRequest::toString() const {
  return record_support::TextForm("CheckRequest").field("checks", checks_).str();
}

CheckRequest CheckRequest::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  return CheckRequest(members.list<CheckResult>(kChecks));
}

nlohmann::ordered_json CheckRequest::toJson() const {
  // An empty list still yields "checks": [], so the member is present even when there are no
  // results.
  nlohmann::ordered_json checks = nlohmann::ordered_json::array();
  for (const auto& check : checks_)
    checks.push_back(check.toJson());
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kChecks] = std::move(checks);
  return json;
}

std::ostream& operator<<(std::ostream& out, const CheckRequest& request) {
  return out << request.toString();
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::CheckRequest>::operator()(
    const zentavo::client::CheckRequest& request) const noexcept {
  // The vector overload of hashOf starts from the element count and folds in each result in order,
  // so reordering results changes the hash.
  return zentavo::client::record_support::hashFields(request.checks());
}
