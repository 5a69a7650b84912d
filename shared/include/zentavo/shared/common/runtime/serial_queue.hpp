#pragma once

// SerialQueue: a private serial queue, named, with a thread of its own. Work posted to it runs one
// item at a time, in order, on that thread, never on the worker pool or the main queue, so that a
// worker blocked waiting for its answer can always be answered.
//
// Owned by whoever made it; the destructor finishes the queued work and joins the thread, and must
// not run on the queue's own thread.

#include <asio/any_io_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <string>
#include <thread>

namespace zentavo::core {

class SerialQueue {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  asio::any_io_executor executor() { return context_.get_executor(); }
  // True when called from the queue's own thread.
  bool runsOnCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  std::string label_;
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
};

}  // namespace zentavo::core
