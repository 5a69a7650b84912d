#pragma once
// awaitFirstPathReport: starts a path monitor on a fresh private serial queue (a thread of its
// own) and holds the calling thread until the monitor's first report has been handled, at most
// `bound`. May be called from any thread except a queue it made itself; several calls may run at
// once, each with its own monitor and queue.
//
// handleReport runs on that queue with the first report, at most once, and only while the caller
// is still held; it is done before the call returns, so it may use what the caller owns. A report
// that comes after the bound ran out is ignored. The first report cancels the monitor; when the
// bound runs out, the monitor is cancelled and the queue is let go on another thread, so that a
// report that does not end cannot hold the caller.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "zentavo/platform/network_path.hpp"
#include "zentavo/platform/path_monitor.hpp"

namespace zentavo::sdk {

// True when handleReport ran with the first report within the bound; false when the bound ran out
// first or there is no monitor (handleReport then never runs).
bool awaitFirstPathReport(std::unique_ptr<platform::PathMonitor> monitor, std::string queueLabel,
                          std::chrono::milliseconds bound,
                          std::function<void(const platform::NetworkPath& path)> handleReport);

}  // namespace zentavo::sdk
