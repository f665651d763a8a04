#include "export/ordered_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillet::exporting {
namespace {

struct Counter {
  int items = 0;
};

// Items that take longer the earlier they come finish out of order; their ordered steps still
// run in index order, each after its own work, and no item starts beyond the window.
TEST(OrderedPipeline, StepsRunInItemOrderWithinTheWindow) {
  constexpr std::size_t kItems = 40;
  OrderedPipeline<Counter> pipeline;
  ASSERT_TRUE(pipeline.Start(3, [] { return std::make_unique<Counter>(); }));
  const std::size_t window = 2 * pipeline.workers();
  std::mutex mutex;
  std::vector<std::size_t> order;
  std::vector<bool> worked(kItems, false);
  std::atomic<std::size_t> ahead_max{0};
  std::atomic<std::size_t> stepped{0};
  for (std::size_t i = 0; i < kItems; ++i) {
    pipeline.Submit(
        i,
        [&, i](Counter& counter) {
          ++counter.items;
          const std::size_t lead = i - stepped.load();
          if (lead > ahead_max) ahead_max = lead;
          std::this_thread::sleep_for(std::chrono::microseconds(i % 4 == 0 ? 2000 : 100));
          std::lock_guard lock(mutex);
          worked[i] = true;
        },
        [&, i] {
          std::lock_guard lock(mutex);
          EXPECT_TRUE(worked[i]);
          order.push_back(i);
          ++stepped;
        });
  }
  pipeline.Finish();
  ASSERT_EQ(order.size(), kItems);
  for (std::size_t i = 0; i < kItems; ++i) EXPECT_EQ(order[i], i);
  EXPECT_LE(ahead_max.load(), window);
  EXPECT_EQ(pipeline.Finished(), kItems);
}

// A task that throws fails the caller's next call, not the process.
TEST(OrderedPipeline, AThrowReachesTheCaller) {
  OrderedPipeline<Counter> pipeline;
  ASSERT_TRUE(pipeline.Start(2, [] { return std::make_unique<Counter>(); }));
  pipeline.Submit(0, [](Counter&) { throw std::runtime_error("bad page"); });
  EXPECT_THROW(pipeline.Finish(), std::runtime_error);
}

}  // namespace
}  // namespace quillet::exporting
