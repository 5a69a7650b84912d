// The shared library's own translation unit: the umbrella header compiles on its own, with the
// project's warnings. The library's code comes from the zentavo_sdk archive.
#include "zentavo/ZentavoSDK/ZentavoSDK.hpp"
