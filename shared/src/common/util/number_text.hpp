#pragma once
// Decimal text of a floating-point number, as the core prints numbers in text forms and headers:
// "NaN", "Infinity", "-Infinity", "0.0", "-0.0"; otherwise the shortest digits that read back as
// the same value in the number's own precision, in plain notation ("35.0", "-1.0", "0.001") when
// 0.001 <= |value| < 10000000 and in exponent notation ("1.0E-4", "1.2345678E7") otherwise.
// A float is written from its 32-bit value (0.1F gives "0.1"), never from its widening to double.

#include <string>

namespace zentavo::core {

std::string numberText(double value);
std::string numberText(float value);

}  // namespace zentavo::core
