#pragma once

// FileResult: the outcome of a file operation, nothing on success or the operating system's error.

#include <system_error>

#include "zentavo/base/result.hpp"

namespace zentavo::platform {

using FileResult = Result<void, std::error_code>;

// Success when error is empty, the failure otherwise.
inline FileResult toFileResult(std::error_code error) {
  if (error) {
    return Unexpected(error);
  }
  return {};
}

}  // namespace zentavo::platform
