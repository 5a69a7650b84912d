#pragma once

// The library's version symbols.

#include "zentavo/ZentavoSDK/export.hpp"

extern "C" {
// 3.0
ZENTAVO_SDK_API extern const double ZentavoSDKVersionNumber;
// "@(#)PROGRAM:ZentavoSDK  PROJECT:ZentavoSDK-3" and a line feed, NUL-terminated.
ZENTAVO_SDK_API extern const unsigned char ZentavoSDKVersionString[];
}
