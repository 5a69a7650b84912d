#pragma once
// Rounding of a 64-bit float to a number of decimals, as the location header writes latitude and
// longitude. A pure function: call it from any thread.

#include <cstdint>

namespace zentavo::core {

// `value` rounded to `decimals` decimals: the multiplier 10^decimals is built by repeated
// multiplication (1.0 for `decimals` <= 0), value * multiplier is rounded to the nearest whole
// number with ties to the even one, and the result is divided by the multiplier, all in 64-bit
// arithmetic. A zero result keeps the sign (-0.4 rounds to -0.0); NaN and infinities pass through.
// Independent of the floating-point rounding mode of the calling thread.
double round(double value, std::int32_t decimals);

}  // namespace zentavo::core
