#include "ui/progress_channel.h"

#include <algorithm>

namespace velor::updater::gui {

namespace {

// A bar position without a range (event 12): applied after another one it
// leaves the window as the later one alone would (the first sets the range
// 0 only where the later one would set it too).
bool PositionOnly(const ProgressMessage& m) {
  return m.id == kMsgRange && m.wparam == 0;
}

// Whether `later` may take the place of `waiting` at the end of the queue:
// the window ends the same either way.
bool Supersedes(const ProgressMessage& later, const ProgressMessage& waiting) {
  return (later.id == kMsgStep && waiting.id == kMsgStep) || (PositionOnly(later) && PositionOnly(waiting));
}

}  // namespace

void ProgressChannel::Post(ProgressMessage m) {
  bool wake = true;
  {
    std::lock_guard<std::recursive_mutex> window(lock_);
    std::lock_guard<std::mutex> hold(queue_mutex_);
    const auto now = std::chrono::steady_clock::now();
    // A channel that has never woken wakes on its first post, whatever the
    // clock reads: its origin (the machine's boot) is no "long ago".
    if (interval_.count() > 0 && (m.id == kMsgStep || PositionOnly(m)) && last_wake_ &&
        now - *last_wake_ < interval_)
      wake = false;
    else
      last_wake_ = now;
    if (!queue_.empty() && !queue_.back().work && Supersedes(m, queue_.back().message)) {
      queue_.back().message = std::move(m);
    } else {
      queue_.push_back({std::move(m), {}, nullptr, nullptr});
      peak_ = std::max(peak_, queue_.size());
    }
  }
  if (wake) Wake();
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
