#pragma once

// Application: the host application as the system sees it, for the one question the SDK asks of
// it: could some installed application open a URL. Implementations are safe to call from any
// thread; a call may read the disk, so callers keep it off the main queue.

#include "zentavo/platform/url.hpp"

namespace zentavo::platform {

class Application {
 public:
  virtual ~Application() = default;

  // True when an installed application declares that it opens URLs of url's scheme and the host
  // application declares that scheme among the URL schemes that it queries; an undeclared scheme
  // answers false. Nothing is opened or launched.
  virtual bool canOpenURL(const Url& url) const = 0;
};

}  // namespace zentavo::platform
