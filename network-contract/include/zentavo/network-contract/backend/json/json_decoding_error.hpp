#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

namespace zentavo::client {

// Raised when a JSON text cannot be read, or when a JSON value does not have the shape of the
// model that is read from it. Syntax errors carry the byte offset in the text where reading
// stopped; shape errors (a member missing, null or of the wrong type) carry none and name the
// model and the member instead.
class JsonDecodingError : public std::runtime_error {
 public:
  explicit JsonDecodingError(const std::string& message);
  JsonDecodingError(const std::string& reason, std::size_t offset);

  // Byte offset into the text where a syntax error was found; empty for shape errors.
  const std::optional<std::size_t>& offset() const noexcept { return offset_; }

 private:
  std::optional<std::size_t> offset_;
};

}  // namespace zentavo::client
