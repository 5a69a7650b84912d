#include "zentavo/shared/common/runtime/serial_queue.hpp"

#include <utility>

namespace zentavo::core {

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)),
      work_(asio::make_work_guard(context_)),
      thread_([this] { context_.run(); }) {}

SerialQueue::~SerialQueue() {
  work_.reset();
  thread_.join();
}

}  // namespace zentavo::core
