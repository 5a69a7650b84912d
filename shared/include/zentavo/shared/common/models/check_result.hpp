#pragma once
// CheckResult: the result of one detection. An immutable value: detections build it on worker
// threads and the pass reads it on the main queue.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "zentavo/network-contract/view/quarv/check_result.hpp"
#include "zentavo/shared/common/models/check_type.hpp"
#include "zentavo/shared/common/models/triggered_by.hpp"

namespace zentavo::core {
namespace exceptions {
class Failure;
}  // namespace exceptions

class CheckResult {
 public:
  // Fields to replace in copy(). To clear the error, pass `.error = std::optional<std::string>()`
  // (a bare std::nullopt means "keep").
  struct Changes {
    std::optional<bool> status = std::nullopt;
    std::optional<CheckType> type = std::nullopt;
    std::optional<std::optional<std::string>> error = std::nullopt;
    std::optional<std::int32_t> durationMs = std::nullopt;
    std::optional<TriggeredBy> triggeredBy = std::nullopt;
  };

  CheckResult(bool status, CheckType type, std::optional<std::string> error,
              std::int32_t durationMs, TriggeredBy triggeredBy);

  // (false, type, no error, -1, NONE).
  static CheckResult empty(CheckType type);
  // (false, type, the failure's text form, durationMs, triggeredBy). Named errorResult because
  // the accessor error() takes the name.
  static CheckResult errorResult(CheckType type, const exceptions::Failure& failure,
                                 std::int32_t durationMs, TriggeredBy triggeredBy);

  // True when the check found nothing suspicious.
  bool status() const { return status_; }
  CheckType type() const { return type_; }
  // What went wrong inside the detection; absent when nothing did.
  const std::optional<std::string>& error() const { return error_; }
  // Milliseconds the detection took; -1 when unknown.
  std::int32_t durationMs() const { return durationMs_; }
  TriggeredBy triggeredBy() const { return triggeredBy_; }

  CheckResult copy(const Changes& changes) const;
  std::string toString() const;

  // The wire form sent to the back end: the type's name, "OK" or "NOT_OK", the duration, the
  // trigger's name and the error (absent stays absent).
  client::CheckResult toServerCheckResult() const;

  bool operator==(const CheckResult&) const = default;

 private:
  bool status_;
  CheckType type_;
  std::optional<std::string> error_;
  std::int32_t durationMs_;
  TriggeredBy triggeredBy_;
};

}  // namespace zentavo::core

template <>
struct std::hash<zentavo::core::CheckResult> {
  std::size_t operator()(const zentavo::core::CheckResult& result) const noexcept;
};
