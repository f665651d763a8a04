#include "export/background_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quillet::exporting {
namespace {

TEST(BackgroundWorkerTest, RunsTasksInOrderOneAtATime) {
  std::vector<int> done;  // touched only by the worker until Wait returns
  std::atomic<int> running{0};
  bool overlapped = false;
  {
    BackgroundWorker worker;
    for (int i = 0; i < 50; ++i)
      worker.Hand([&, i] {
        if (running.fetch_add(1) != 0) overlapped = true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        done.push_back(i);
        running.fetch_sub(1);
      });
    worker.Wait();
    ASSERT_EQ(done.size(), 50u);
  }
  EXPECT_FALSE(overlapped);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(done[i], i);
}

TEST(BackgroundWorkerTest, HandReturnsOnlyOnceTheTaskBeforeHasFinished) {
  BackgroundWorker worker;
  std::atomic<bool> first_done{false};
  worker.Hand([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    first_done = true;
  });
  worker.Hand([] {});
  // The caller may now reuse what the first task used.
  EXPECT_TRUE(first_done);
}

TEST(BackgroundWorkerTest, ATasksExceptionReachesTheCaller) {
  BackgroundWorker worker;
  worker.Hand([] { throw std::runtime_error("out of memory"); });
  EXPECT_THROW(worker.Wait(), std::runtime_error);
  // Reported once; the worker goes on.
  bool ran = false;
  worker.Hand([&] { ran = true; });
  worker.Wait();
  EXPECT_TRUE(ran);
}

// Whether told to stop first or not, a worker ends only after the task in hand.
TEST(BackgroundWorkerTest, DestructorFinishesTheTaskInHand) {
  for (const bool stopped_first : {false, true}) {
    bool ran = false;
    {
      BackgroundWorker worker;
      worker.Hand([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ran = true;
      });
      if (stopped_first) worker.Stop();
    }
    EXPECT_TRUE(ran) << "stopped first: " << stopped_first;
  }
}

}  // namespace
}  // namespace quillet::exporting
