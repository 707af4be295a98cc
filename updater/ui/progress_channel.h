// The one road from the worker to the GUI thread: posted messages for the
// progress window and blocking requests for every modal need, kept in one
// queue so that both are handled in the order they were made.
//
// Every post and request is made under the window lock (recursive: the
// status event takes it and posts inside it). The GUI thread holds the same
// lock while it asks the cancel question, so a worker stops at its next
// report until the question is answered. A worker waiting for its answer
// holds no lock.
//
// A step message waiting at the end of the queue is replaced by a newer
// one (the newer counter supersedes it), and so is a bar position without
// a range by a newer one (the window ends as it would after both); nothing
// else is ever dropped, so a flood of steps or positions keeps the queue
// short while every range, status and marker is applied in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "ui/progress_model.h"

namespace velor::updater::gui {

class ProgressChannel {
 public:
  ProgressChannel() = default;
  ProgressChannel(const ProgressChannel&) = delete;
  ProgressChannel& operator=(const ProgressChannel&) = delete;

  std::recursive_mutex& WindowLock() { return lock_; }

  // Called after every post and request, from the posting thread, with no
  // lock of the channel held: it must make the GUI thread call Pump soon.
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

  // With an interval above zero, posts of steps and bar positions wake the
  // GUI thread at most once per interval (each wake costs the worker a
  // round through the window system); the GUI thread must then also pump
  // by itself at least that often, so that none of them waits longer.
  // Every other post and every request wakes at once.
  void SetWakeInterval(std::chrono::steady_clock::duration interval) { interval_ = interval; }

  // Any thread: queues `m` under the window lock.
  void Post(ProgressMessage m);

  // A thread other than the GUI thread: queues `work` and waits until the
  // GUI thread has run it; returns its result. The wait holds no lock.
  int Request(std::function<int()> work);

  // GUI thread: takes queued messages and requests in order, one at a
  // time, and hands each to `apply` or runs it with no lock held; returns
  // when the queue is empty.
  void Pump(const std::function<void(const ProgressMessage&)>& apply);

  // Longest the queue has been, and its length now.
  std::size_t Peak() const;
  std::size_t Pending() const;

 private:
  struct Entry {
    ProgressMessage message;
    std::function<int()> work;  // a request when set
    int* result = nullptr;
    bool* answered = nullptr;
  };
  void Wake() {
    if (wake_) wake_();
  }

  std::recursive_mutex lock_;   // the window lock
  mutable std::mutex queue_mutex_;  // guards queue_ and peak_
  std::deque<Entry> queue_;
  std::size_t peak_ = 0;
  std::chrono::steady_clock::duration interval_{};
  // Unset until the first wake. Guarded by queue_mutex_.
  std::optional<std::chrono::steady_clock::time_point> last_wake_;
  std::mutex answer_mutex_;
  std::condition_variable answered_;
  std::function<void()> wake_;
};

}  // namespace velor::updater::gui
