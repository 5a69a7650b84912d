/*
 * Builds decoding errors from a plain message, or from a reason and byte offset: offset 12 gives
 * "Invalid JSON at offset 12: <reason>".
 */
#include "zentavo/network-contract/backend/json/json_decoding_error.hpp"

namespace zentavo::client {

JsonDecodingError::JsonDecodingError(const std::string& message) : std::runtime_error(message) {}

JsonDecodingError::JsonDecodingError(const std::string& reason, std::size_t offset)
    : std::runtime_error("Invalid JSON at offset " + std::to_string(offset) + ": " + reason),
      offset_(offset) {}

}  // namespace zentavo::client
