/*
 * Supplies the Linux system name, a version taken from the kernel release, and a per-vendor
 * identifier. The release comes from uname or an injected function and is cut to its leading
 * dotted numbers. The identifier is an HMAC-SHA-256 of a fixed label plus the vendor part of the
 * bundle identifier, keyed by the 16 bytes of the machine-id file and shaped as a version 4 UUID.
 * The machine-id file is read at each identifierForVendor call.
 */
#include "device_identity_linux.hpp"

#include "file_util.hpp"
#include "zentavo/base/ascii.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/utsname.h>

#include <array>
#include <cstdint>

namespace zentavo::platform::detail {
namespace {

// Separates this derivation from any other keyed by the same machine identifier.
constexpr std::string_view kVendorLabel = "zentavo identifier for vendor:";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::optional<std::array<unsigned char, 16>> parseMachineId(std::string_view content) {
  // Trailing white space such as the file's newline is dropped; leading white space makes the
  // length check fail.
  while (!content.empty() && isAsciiSpace(content.back())) {
    content.remove_suffix(1);
  }
  if (content.size() != 32) {
    return std::nullopt;
  }
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = hexValue(content[2 * i]);
    const int low = hexValue(content[2 * i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // Two digits make one byte, high digit first: "a3" gives 163; either letter case is accepted.
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return bytes;
}

std::string unameRelease() {
  struct utsname names {};
  // On failure the release is empty, which systemVersionFromKernelRelease turns into "0".
  if (::uname(&names) != 0) {
    return {};
  }
  return names.release;
}

}  // namespace

std::string systemVersionFromKernelRelease(std::string_view release) {
  std::string version;
  std::size_t position = 0;
  for (int part = 0; part < 3; ++part) {
    const std::size_t start = position;
    while (position < release.size() && isDigit(release[position])) {
      ++position;
    }
    if (position == start) {
      break;
    }
    if (part > 0) {
      version += '.';
    }
    version.append(release.substr(start, position - start));
    // Go on only when a "." is followed by another number.
    if (position + 1 < release.size() && release[position] == '.' &&
        isDigit(release[position + 1])) {
      ++position;
    } else {
      break;
    }
  }
  return version.empty() ? "0" : version;
}

std::string vendorOf(std::string_view bundleIdentifier) {
  const auto dot = bundleIdentifier.rfind('.');
  // "shop." gives "shop", ".shop" gives an empty vendor.
  return std::string(dot == std::string_view::npos ? bundleIdentifier
                                                   : bundleIdentifier.substr(0, dot));
}

std::optional<std::string> identifierForVendor(std::string_view machineIdContent,
                                               std::string_view vendor) {
  const auto key = parseMachineId(machineIdContent);
  if (!key) {
    return std::nullopt;
  }
  // The label comes first, then the vendor, so bundles sharing a vendor part get the same
  // identifier on one machine.
  std::string message(kVendorLabel);
  message.append(vendor);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digestLength = 0;
  // SHA-256 gives 32 bytes, of which only the first 16 are used; a failed HMAC or a shorter digest
  // gives nothing.
  if (HMAC(EVP_sha256(), key->data(), static_cast<int>(key->size()),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
           &digestLength) == nullptr ||
      digestLength < 16) {
    return std::nullopt;
  }
  // Fixes the version nibble and the two variant bits, so 122 bits of the identifier come from the
  // hash.
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x40);  // version 4
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 upper-case hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      text += '-';
    }
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

LinuxDeviceIdentity::LinuxDeviceIdentity(std::shared_ptr<const Bundle> bundle,
                                         std::filesystem::path machineIdFile,
                                         std::function<std::string()> kernelRelease)
    : bundle_(std::move(bundle)),
      machineIdFile_(std::move(machineIdFile)),
      kernelRelease_(kernelRelease ? std::move(kernelRelease) : unameRelease) {}

std::string LinuxDeviceIdentity::systemVersion() const {
  return systemVersionFromKernelRelease(kernelRelease_());
}

std::optional<std::string> LinuxDeviceIdentity::identifierForVendor() const {
  const auto content = readFile(machineIdFile_);
  if (!content) {
    return std::nullopt;
  }
  // With no bundle or no identifier, the vendor is derived from an empty identifier.
  const std::string identifier = bundle_ ? bundle_->bundleIdentifier().value_or("") : "";
  return detail::identifierForVendor(*content, vendorOf(identifier));
}

}  // namespace zentavo::platform::detail
