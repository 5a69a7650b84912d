/*
 * Computes a seed's digest as the blake2b512Hex text of its content.
 */
#include <string>
#include <string_view>

#include "common/models/seed.hpp"
#include "common/util/digest.hpp"

namespace zentavo::core {
namespace {

constexpr std::string_view kInternalPrefix = "internal_";

}  // namespace

std::string Seed::calculateHashString(std::string_view text) {
  return blake2b512Hex(text);
}

std::string Seed::hashContent() const {
  std::string digest = calculateHashString(content_);
  // Only a seed kept in internal storage and not in external storage gets the prefix, which sets
  // its digest apart from one kept externally or in both.
  if (isInInternalStorage_ && !isInExternalStorage_)
    return std::string(kInternalPrefix) + digest;
  return digest;
}

}  // namespace zentavo::core
