#pragma once
// The values that mark something unknown: -1 for every number, the empty text for a text.
// Records build their empty values from these.

#include <cstdint>
#include <string>

namespace zentavo::core {

template <class T>
T empty() = delete;

template <>
inline double empty<double>() {
  return -1.0;
}
template <>
inline float empty<float>() {
  return -1.0F;
}
template <>
inline std::int32_t empty<std::int32_t>() {
  return -1;
}
template <>
inline std::int64_t empty<std::int64_t>() {
  return -1;
}
template <>
inline std::string empty<std::string>() {
  return std::string();
}

}  // namespace zentavo::core
