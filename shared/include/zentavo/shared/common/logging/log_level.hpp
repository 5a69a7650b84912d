#pragma once

namespace zentavo::core {

// Levels of the logging facade, from the most detailed to the most severe. The order is
// meaningful: a writer may compare levels.
enum class LogLevel { VERBOSE, DEBUG, INFO, WARNING, ERROR, ASSERT };

}  // namespace zentavo::core
