/*
 * Reads the system proxy settings afresh on each call and checks the keys of their scoped
 * dictionary for a name starting with the prefix, compared under canonical equivalence by
 * hasCanonicalPrefix.
 */
#include "detections/vpn/scoped_interface.hpp"

#include <optional>
#include <string>

#include "util/unicode_text.hpp"

namespace zentavo::sdk {

bool hasScopedInterface(const platform::ProxySettings& settings, std::string_view prefix) {
  const std::optional<platform::ProxyValue> copy = settings.copySystemProxySettings();
  if (!copy)
    return false;
  const platform::ProxyValue* scoped = copy->find(platform::ProxySettings::SCOPED_KEY);
  if (scoped == nullptr || scoped->dictionary() == nullptr)
    return false;
  const platform::ProxyValue::Dictionary& interfaces = *scoped->dictionary();
  // A first pass checks every key before any match is tried, so one non-text key gives false even
  // when another key would match.
  for (const auto& entry : interfaces) {
    if (entry.first.text() == nullptr)
      return false;
  }
  for (const auto& entry : interfaces) {
    if (hasCanonicalPrefix(*entry.first.text(), prefix))
      return true;
  }
  return false;
}

}  // namespace zentavo::sdk
