/*
 * Implements CheckResult, the outcome of one check. It covers construction, an empty placeholder
 * per check type, a failed result built from a Failure, copying with overrides, a text form,
 * conversion to the client's CheckResult, and a std::hash over all five fields.
 */
#include "zentavo/shared/common/models/check_result.hpp"

#include <string>
#include <utility>

#include "common/util/empty.hpp"
#include "common/util/hash_builder.hpp"
#include "common/util/text_form.hpp"
#include "zentavo/shared/common/exceptions/failure.hpp"

namespace zentavo::core {

CheckResult::CheckResult(bool status, CheckType type, std::optional<std::string> error,
                         std::int32_t durationMs, TriggeredBy triggeredBy)
    : status_(status),
      type_(type),
      error_(std::move(error)),
      durationMs_(durationMs),
      triggeredBy_(triggeredBy) {}

// The placeholder is not passed, has no error, is triggered by NONE, and takes core::empty as its
// duration.
CheckResult CheckResult::empty(CheckType type) {
  return CheckResult(false, type, std::nullopt, core::empty<std::int32_t>(), TriggeredBy::NONE);
}

CheckResult CheckResult::errorResult(CheckType type, const exceptions::Failure& failure,
                                     std::int32_t durationMs, TriggeredBy triggeredBy) {
  // The error text is the failure's toString, and the status is always false.
  return CheckResult(false, type, failure.toString(), durationMs, triggeredBy);
}

CheckResult CheckResult::copy(const Changes& changes) const {
  return CheckResult(changes.status.value_or(status_), changes.type.value_or(type_),
                     changes.error.value_or(error_), changes.durationMs.value_or(durationMs_),
                     changes.triggeredBy.value_or(triggeredBy_));
}

std::string CheckResult::toString() const {
  return detail::TextForm("CheckResult")
      .field("status", status_)
      .field("type", type_)
      .field("error", error_)
      .field("durationMs", durationMs_)
      .field("triggeredBy", triggeredBy_)
      .str();
}

// The client form carries the type and trigger as enum-name strings. The status becomes "OK" when
// passed, otherwise "NOT_OK". Duration and error pass through unchanged.
client::CheckResult CheckResult::toServerCheckResult() const {
  return client::CheckResult(std::string(enumName(type_)), status_ ? "OK" : "NOT_OK", durationMs_,
                             std::string(enumName(triggeredBy_)), error_);
}

}  // namespace zentavo::core

std::size_t std::hash<zentavo::core::CheckResult>::operator()(
    const zentavo::core::CheckResult& result) const noexcept {
  return zentavo::core::detail::HashBuilder()
      .add(result.status())
      .add(result.type())
      .add(result.error())
      .add(result.durationMs())
      .add(result.triggeredBy())
      .value();
}
