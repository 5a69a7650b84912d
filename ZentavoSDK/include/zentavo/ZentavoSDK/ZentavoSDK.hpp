#pragma once

// The ZentavoSDK: include this one header.

#include "zentavo/ZentavoSDK/action.hpp"
#include "zentavo/ZentavoSDK/action_type.hpp"
#include "zentavo/ZentavoSDK/dovra_sdk.hpp"
#include "zentavo/ZentavoSDK/host.hpp"
#include "zentavo/ZentavoSDK/sdk_error.hpp"
#include "zentavo/ZentavoSDK/version.hpp"
