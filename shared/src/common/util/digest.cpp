#include "common/util/digest.hpp"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace zentavo::core {
namespace {

// Fetched once per process and never freed, so that a digest made by a thread that outlives
// main() or by a static destructor still finds it; an EVP_MD may be shared by any number of
// threads.
const EVP_MD* blake2b512() {
  static const EVP_MD* const md = EVP_MD_fetch(nullptr, "BLAKE2B-512", nullptr);
  return md;
}

}  // namespace

std::string blake2b512Hex(std::string_view text) {
  const EVP_MD* md = blake2b512();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (md == nullptr ||
      EVP_Digest(text.data(), text.size(), digest.data(), &length, md, nullptr) != 1 ||
      length != 64)
    throw std::runtime_error("BLAKE2B-512 digest is unavailable");

  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0f]);
  }
  return hex;
}

}  // namespace zentavo::core
