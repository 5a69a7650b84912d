#pragma once
// The running OS version as a number, for the OS-version ranges of the back end's checks. Pure
// functions of the platform's system version text; callable from any thread.

#include <functional>
#include <string_view>

namespace zentavo::core {

// Where the OS version number comes from: getOSVersion, or a fixed number in tests.
using OsVersionSource = std::function<float()>;

// The system version text ("17.5.1") cut to its first two parts and read as a 32-bit float
// (17.5.1 gives 17.5, 18 gives 18.0). Throws std::invalid_argument when that is not a number.
float parseOSVersion(std::string_view systemVersion);

// parseOSVersion of the platform's system version text.
float getOSVersion();

}  // namespace zentavo::core
