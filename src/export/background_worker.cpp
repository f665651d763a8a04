/*
 * Passes tasks to one thread through a single slot, with one mutex and one condition variable
 * serving both directions. Hand fills the slot and sets busy_; Loop empties it, runs the task
 * unlocked and clears busy_, which wakes whoever sits in WaitIdle. A task's exception goes back
 * through failure_.
 */
#include "export/background_worker.h"

#include <utility>

namespace quillet::exporting {

BackgroundWorker::BackgroundWorker() : thread_([this] { Loop(); }) {}

// The loop runs a task handed over before it honours the stop.
BackgroundWorker::~BackgroundWorker() {
  Stop();
  thread_.join();
}

void BackgroundWorker::WaitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !busy_; });
  // The exchange clears failure_ before the throw, so a failure is reported once. Thrown from
  // Hand, it leaves the new task unstored.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BackgroundWorker::Hand(std::function<void()> task) {
  {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
    task_ = std::move(task);
    busy_ = true;
  }
  changed_.notify_all();
}

void BackgroundWorker::Wait() {
  std::unique_lock lock(mutex_);
  WaitIdle(lock);
}

void BackgroundWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

void BackgroundWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) return;
    std::function<void()> task = std::move(task_);
    lock.unlock();
    std::exception_ptr failure;
    try {
      task();
    } catch (...) {
      failure = std::current_exception();
    }
    task = nullptr;  // what the task holds is released before it counts as done
    lock.lock();
    failure_ = failure;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace quillet::exporting
