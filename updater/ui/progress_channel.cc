#include "ui/progress_channel.h"

#include <algorithm>

namespace velor::updater::gui {

void ProgressChannel::Post(ProgressMessage m) {
  {
    std::lock_guard<std::recursive_mutex> window(lock_);
    std::lock_guard<std::mutex> hold(queue_mutex_);
    if (m.id == kMsgStep && !queue_.empty() && !queue_.back().work &&
        queue_.back().message.id == kMsgStep) {
      queue_.back().message = std::move(m);
    } else {
      queue_.push_back({std::move(m), {}, nullptr, nullptr});
      peak_ = std::max(peak_, queue_.size());
    }
  }
  Wake();
}

int ProgressChannel::Request(std::function<int()> work) {
  int result = 0;
  bool answered = false;
  {
    std::lock_guard<std::recursive_mutex> window(lock_);
    std::lock_guard<std::mutex> hold(queue_mutex_);
    queue_.push_back({{}, std::move(work), &result, &answered});
    peak_ = std::max(peak_, queue_.size());
  }
  Wake();
  std::unique_lock<std::mutex> wait(answer_mutex_);
  answered_.wait(wait, [&] { return answered; });
  return result;
}

void ProgressChannel::Pump(const std::function<void(const ProgressMessage&)>& apply) {
  for (;;) {
    Entry e;
    {
      std::lock_guard<std::mutex> hold(queue_mutex_);
      if (queue_.empty()) return;
      e = std::move(queue_.front());
      queue_.pop_front();
    }
    if (!e.work) {
      apply(e.message);
      continue;
    }
    const int r = e.work();
    {
      std::lock_guard<std::mutex> hold(answer_mutex_);
      *e.result = r;
      *e.answered = true;
    }
    answered_.notify_all();
  }
}

std::size_t ProgressChannel::Peak() const {
  std::lock_guard<std::mutex> hold(queue_mutex_);
  return peak_;
}

std::size_t ProgressChannel::Pending() const {
  std::lock_guard<std::mutex> hold(queue_mutex_);
  return queue_.size();
}

}  // namespace velor::updater::gui
