#pragma once

// Host hooks: what a phone gives the SDK for free and a Linux host application provides itself.
//
// - The main queue: the SDK delivers every verdict, and runs all of its own bookkeeping, on one
//   main queue. Either the host runs it on one thread of its own (runMainQueue() until
//   stopMainQueue(), or runMainQueueFor() in slices, always from that same thread), or it lets
//   the SDK start a thread for it (startMainThread()). Whichever comes first decides for the life
//   of the process; until one of them happens, queued work waits.
// - The application's state: postDidBecomeActive() and postWillResignActive() tell the SDK that
//   the application came to the foreground or is leaving it (the SDK assumes the foreground from
//   initialize() on). Callable from any thread.
// - Location: the host plays the phone's location framework. It says whether location services
//   are switched on (setLocationServicesEnabled()) and what the application's authorization is
//   (setLocationAuthorizationStatus()), and feeds fixes (postLocations()) and failures
//   (postLocationFailure()). Until then location services read as switched off. The SDK never
//   asks for permission; it takes fixes only while location services are on and the application
//   is authorized, so switch them on and authorize first. The newest fix fed reaches the SDK
//   when it starts its location updates (at initialize() and at postDidBecomeActive()), also
//   when it was fed before initialize(). Callable from any thread.
// - The application's identity: setBundleInfo() sets in code what the SDK otherwise reads from the
//   file named by ZENTAVO_BUNDLE_INFO, or from Info.json beside the executable. Call it before
//   DovraSDK::initialize().

#include <chrono>
#include <string>
#include <vector>

#include "zentavo/ZentavoSDK/export.hpp"

namespace zentavo::sdk {

// Runs the main queue on the calling thread until stopMainQueue(). The first thread that runs the
// main queue (or the SDK's own thread, after startMainThread()) owns it for the life of the
// process: a call from any other thread returns false at once, also after the owning thread has
// ended; so does a call made while the same thread already runs the queue. A task of the SDK that
// fails on it (e.g. out of memory) is logged at ERROR and dropped, and the run goes on; no call
// here throws.
ZENTAVO_SDK_API bool runMainQueue();

// Runs the main queue on the calling thread for at most `duration`, or until stopMainQueue().
// Returns false at once where runMainQueue() would: on any thread but the one that owns the main
// queue, also once that thread has ended.
ZENTAVO_SDK_API bool runMainQueueFor(std::chrono::milliseconds duration);

// Makes the host's run of the main queue return soon; work still queued waits for its next run.
// Callable from any thread, also from a check completion.
ZENTAVO_SDK_API void stopMainQueue();

// Lets the SDK run its main queue on a thread of its own; does nothing when the host already ran
// it. Check completions are then called on that thread.
ZENTAVO_SDK_API void startMainThread();

ZENTAVO_SDK_API void postDidBecomeActive();
ZENTAVO_SDK_API void postWillResignActive();

// The application's permission to use location.
enum class LocationAuthorizationStatus {
  notDetermined,
  restricted,
  denied,
  authorizedAlways,
  authorizedWhenInUse,
};

// One location fix, as the phone's location framework gives it.
struct LocationFix {
  double latitude = 0;
  double longitude = 0;
  double accuracy = -1;  // horizontal accuracy in metres; negative when the position is invalid
  double speed = -1;     // metres per second; negative when unknown
  bool isSimulatedBySoftware = false;
  bool isProducedByAccessory = false;
};

// Whether location services are switched on for the whole device; off until set.
ZENTAVO_SDK_API void setLocationServicesEnabled(bool enabled);
// The application's authorization; notDetermined until set.
ZENTAVO_SDK_API void setLocationAuthorizationStatus(LocationAuthorizationStatus status);
// A batch of fixes, oldest first; the SDK keeps the newest. An empty batch is ignored.
ZENTAVO_SDK_API void postLocations(const std::vector<LocationFix>& fixes);
// The location framework failed to give a fix; the SDK then has none until the next fix.
ZENTAVO_SDK_API void postLocationFailure();

// The host application's identity. An empty text or list leaves its key out.
struct BundleInfo {
  std::string identifier;                      // "CFBundleIdentifier"
  std::string shortVersion;                    // "CFBundleShortVersionString"
  std::string version;                         // "CFBundleVersion"
  std::vector<std::string> queriedUrlSchemes;  // "LSApplicationQueriesSchemes"
};

// Replaces the application's bundle information.
ZENTAVO_SDK_API void setBundleInfo(const BundleInfo& info);

}  // namespace zentavo::sdk
