/*
 * Records one check's outcome: its type, its status, a duration in milliseconds, what triggered
 * it, and an optional error text. fromJson requires the first four members and reads error as
 * optional. toJson mirrors this by leaving error out when it is absent, so a result without an
 * error never carries an "error" member. The hash and the text form both cover all five fields in
 * declaration order.
 */
#include "zentavo/network-contract/view/quarv/check_result.hpp"

#include <ostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/json/json_members.hpp"
#include "view/record_support.hpp"

namespace zentavo::client {

namespace {
constexpr std::string_view kCheckType = "check_type";
constexpr std::string_view kStatus = "status";
constexpr std::string_view kDurationMs = "duration_ms";
constexpr std::string_view kTriggeredBy = "triggered_by";
constexpr std::string_view kError = "error";
}  // namespace

CheckResult::CheckResult(std::string checkType, std::string status, std::int32_t durationMs,
                         std::string triggeredBy, std::optional<std::string> error)
    : checkType_(std::move(checkType)),
      status_(std::move(status)),
      durationMs_(durationMs),
      triggeredBy_(std::move(triggeredBy)),
      error_(std::move(error)) {}

CheckResult CheckResult::copy(const Changes& changes) const {
  return CheckResult(changes.checkType.value_or(checkType_), changes.status.value_or(status_),
                     changes.durationMs.value_or(durationMs_),
                     changes.triggeredBy.value_or(triggeredBy_), changes.error.value_or(error_));
}

std::string CheckResult::toString() const {
  return record_support::TextForm("CheckResult")
      .field("checkType", checkType_)
      .field("status", status_)
      .field("durationMs", durationMs_)
      .field("triggeredBy", triggeredBy_)
      .field("error", error_)
      .str();
}

CheckResult CheckResult::fromJson(const JsonValue& json) {
  const json_members::MemberReader members(json, serialName);
  // duration_ms is read as a 32-bit integer. Because toJson omits error when it is empty, it is
  // read with optionalText rather than with text() like the other members.
  return CheckResult(members.text(kCheckType), members.text(kStatus), members.int32(kDurationMs),
                     members.text(kTriggeredBy), members.optionalText(kError));
}

nlohmann::ordered_json CheckResult::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json[kCheckType] = checkType_;
  json[kStatus] = status_;
  json[kDurationMs] = durationMs_;
  json[kTriggeredBy] = triggeredBy_;
  // An absent error adds no member at all, rather than the JSON null that KeyValue and
  // OsVersionRange write for their nullable fields.
  if (error_)
    json[kError] = *error_;
  return json;
}

std::ostream& operator<<(std::ostream& out, const CheckResult& result) {
  return out << result.toString();
}

}  // namespace zentavo::client

std::size_t std::hash<zentavo::client::CheckResult>::operator()(
    const zentavo::client::CheckResult& result) const noexcept {
  // error() goes through the optional overload of hashOf: an absent error contributes 0, and a
  // present one contributes its string hash plus 1.
  return zentavo::client::record_support::hashFields(result.checkType(), result.status(),
                                                     result.durationMs(), result.triggeredBy(),
                                                     result.error());
}
