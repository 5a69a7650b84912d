/*
 * Exports the SDK's version number and its identification string with C linkage.
 */
#include "zentavo/ZentavoSDK/version.hpp"

extern "C" {
const double ZentavoSDKVersionNumber = 3.0;
// The "@(#)" marker lets what(1) find this string.
const unsigned char ZentavoSDKVersionString[] = "@(#)PROGRAM:ZentavoSDK  PROJECT:ZentavoSDK-3\n";
}
