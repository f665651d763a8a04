#pragma once
// An ordered, bounded pipeline: numbered items are worked on by a few worker threads, each
// with a state of its own (an arena, a decoder), and a step of each item runs in item order
// once it and every item before it are worked. No item is handed out more than a window
// ahead of the first unfinished one, so memory stays that of a few items whatever their
// number. Each item goes to a worker that is free, so a worker the system holds up (a busy
// processor, a write waiting for the disk) delays only its own item; of the free ones, the
// one that went idle last, whose processor is the likeliest awake. A worker whose item is
// not next parks its ordered step and goes on; the worker that runs the step before runs the
// parked ones after it, so no worker waits for another.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/error.h"
#include "export/background_worker.h"

namespace quillet::exporting {

template <class State>
class OrderedPipeline {
 public:
  OrderedPipeline() = default;
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;
  ~OrderedPipeline() {
    Stop();
    for (auto& thread : threads_) thread.join();
  }

  // Starts up to `workers` threads, each with a state from `make`. A thread the system
  // refuses leaves the workers made so far to do the work; with none, it fails with the
  // reason. The window is twice the workers' number.
  Result<void> Start(unsigned workers, const std::function<std::unique_ptr<State>()>& make) {
    for (unsigned i = 0; i < workers; ++i) {
      workers_.push_back(std::make_unique<Worker>(make()));
      try {
        threads_.emplace_back([this, worker = workers_.back().get()] { Run(*worker); });
      } catch (const std::system_error& e) {
        workers_.pop_back();
        if (threads_.empty()) return Fail(std::string("start worker: ") + e.what());
        break;
      }
    }
    return {};
  }

  // Hands item `index` (items come in index order from 0) to a free worker, once there is
  // one within the window: `work` runs there, then `in_order` (when given) in item order.
  // Neither may throw; a throw is kept and rethrown here or by Finish.
  void Submit(std::size_t index, std::function<void(State&)> work,
              std::function<void()> in_order = {}) {
    HandOut({[this, index, work = std::move(work),
              in_order = std::move(in_order)](State& state) mutable {
               work(state);
               if (in_order) RunInOrder(index, std::move(in_order));
             },
             index});
  }
  // Runs `task`, which must not throw, on a thread of its own, so that no item waits for
  // it; on a worker if the system refuses the thread.
  void Beside(std::function<void()> task) {
    if (!side_) {
      try {
        side_ = std::make_unique<BackgroundWorker>();
      } catch (const std::system_error&) {
        HandOut({[task = std::move(task)](State&) { task(); }, kNoItem});
        return;
      }
    }
    side_->Hand(std::move(task));
  }
  // Waits for every item and side task handed out to be done.
  void Finish() {
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return idle_.size() == threads_.size(); });
      RethrowFailure();
    }
    if (side_) side_->Wait();
  }
  // Lets the threads end once their tasks are done, all at once; nothing is handed out after.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    for (auto& worker : workers_) worker->wake.notify_one();
    if (side_) side_->Stop();
  }
  // The items before this index are done.
  std::size_t Finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }
  std::size_t workers() const { return threads_.size(); }

 private:
  static constexpr std::size_t kNoItem = static_cast<std::size_t>(-1);
  struct Task {
    std::function<void(State&)> run;
    std::size_t item = kNoItem;
  };
  struct Worker {
    explicit Worker(std::unique_ptr<State> s) : state(std::move(s)) {}
    std::unique_ptr<State> state;
    std::condition_variable wake;  // with the pipeline's mutex
    Task task;                     // handed over, not yet taken
  };

  std::size_t Window() const { return 2 * threads_.size(); }

  void Run(Worker& worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
      idle_.push_back(&worker);
      room_.notify_one();
      worker.wake.wait(lock, [&] { return worker.task.run || stopping_; });
      if (!worker.task.run) return;
      Task task = std::exchange(worker.task, Task{});
      lock.unlock();
      try {
        task.run(*worker.state);
      } catch (...) {
        lock.lock();
        if (!failure_) failure_ = std::current_exception();
        lock.unlock();
      }
      task.run = nullptr;  // what the task holds is released before it counts as done
      lock.lock();
      if (task.item != kNoItem) MarkDone(task.item);
    }
  }

  void MarkDone(std::size_t item) {
    const std::size_t at = item - finished_;
    if (done_.size() <= at) done_.resize(at + 1, false);
    done_[at] = true;
    while (!done_.empty() && done_.front()) {
      done_.pop_front();
      ++finished_;
    }
  }

  void RethrowFailure() {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

  void HandOut(Task task) {
    Worker* worker = nullptr;
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [&] {
        return failure_ ||
               (!idle_.empty() && (task.item == kNoItem || task.item < finished_ + Window()));
      });
      RethrowFailure();
      worker = idle_.back();
      idle_.pop_back();
      worker->task = std::move(task);
    }
    worker->wake.notify_one();
  }

  void RunInOrder(std::size_t index, std::function<void()> step) {
    std::unique_lock lock(order_mutex_);
    parked_.emplace(index, std::move(step));
    if (running_in_order_) return;  // the worker running steps now takes this one in turn
    running_in_order_ = true;
    for (auto it = parked_.find(next_in_order_); it != parked_.end();
         it = parked_.find(next_in_order_)) {
      std::function<void()> next = std::move(it->second);
      parked_.erase(it);
      lock.unlock();
      next();
      lock.lock();
      ++next_in_order_;
    }
    running_in_order_ = false;
  }

  std::mutex mutex_;              // guards the workers' tasks and what follows
  std::condition_variable room_;  // the caller waits here for a worker, or the end
  std::vector<Worker*> idle_;     // workers waiting for a task, the last to finish last
  std::size_t finished_ = 0;      // items before this are done
  std::deque<bool> done_;         // of the items from `finished_` on
  std::exception_ptr failure_;    // thrown out of a task, for the caller
  bool stopping_ = false;

  std::mutex order_mutex_;
  std::map<std::size_t, std::function<void()>> parked_;  // worked, waiting for those before
  std::size_t next_in_order_ = 0;
  bool running_in_order_ = false;

  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
  std::unique_ptr<BackgroundWorker> side_;
};

}  // namespace quillet::exporting
