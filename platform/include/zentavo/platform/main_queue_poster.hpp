#pragma once

// MainQueuePoster: hands a function to the main queue, where it runs later, after everything
// already queued there. The platform stand-ins deliver their callbacks through one of these, since
// the main queue itself belongs to the layers above. A poster may be called from any thread.

#include <functional>

namespace zentavo::platform {

using MainQueuePoster = std::function<void(std::function<void()>)>;

}  // namespace zentavo::platform
