#pragma once

// ZENTAVO_SDK_API marks what the shared library exports; everything else is built with hidden
// visibility, and the library's linker version script drops what is left over.

#define ZENTAVO_SDK_API __attribute__((visibility("default")))
