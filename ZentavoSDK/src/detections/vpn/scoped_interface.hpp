#pragma once
// The scoped-interface test shared by the interface-name detections. Reads the settings afresh at
// every call; safe on any thread.

#include <string_view>

#include "zentavo/platform/proxy_settings.hpp"

namespace zentavo::sdk {

// Whether a key of the scoped part of the proxy settings begins with `prefix`, case-sensitively,
// character by character under canonical equivalence. No when there are no settings, no scoped
// dictionary or no keys, and as soon as one of its keys is not a text.
bool hasScopedInterface(const platform::ProxySettings& settings, std::string_view prefix);

}  // namespace zentavo::sdk
