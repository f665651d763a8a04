#pragma once
// One thread beside the caller that runs handed-over tasks one at a time, in order. A
// command uses it to reduce one page of results while it fetches and decodes the next.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quillet::exporting {

class BackgroundWorker {
 public:
  BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;
  // Finishes the task in hand, then ends the thread.
  ~BackgroundWorker();

  // Waits for the task before to finish, then starts `task`. At most one task is in hand at
  // a time, so whatever the task before used is free again once this returns.
  void Hand(std::function<void()> task);
  // Waits for the task in hand to finish. An exception a task threw is thrown here (or by
  // the next Hand), in the caller's thread.
  void Wait();
  // Lets the thread end once the task in hand is done, without waiting for it; nothing may
  // be handed over after. Workers told so together end together: their destructors then
  // wait for exits under way, not for one after another.
  void Stop();

 private:
  void Loop();
  void WaitIdle(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool busy_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: it starts once everything it uses exists
};

}  // namespace quillet::exporting
