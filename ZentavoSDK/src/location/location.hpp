#pragma once

// Location and SourceInfo: one location fix as the SDK keeps it. Immutable values, shared between
// threads by copy.

namespace zentavo::sdk {

// Where a fix came from. A fix that carries no source information has both flags false.
struct SourceInfo {
  bool isSimulatedBySoftware = false;
  bool isProducedByAccessory = false;

  bool operator==(const SourceInfo&) const = default;
};

struct Location {
  double latitude = 0;
  double longitude = 0;
  double accuracy = 0;  // horizontal accuracy, metres
  double speed = 0;     // metres per second, as the location service gives it
  SourceInfo sourceInfo;

  bool operator==(const Location&) const = default;
};

}  // namespace zentavo::sdk
