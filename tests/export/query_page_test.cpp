// The per-page arena: every page starts over as new, however large the pages before it.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "export/query_page.h"

namespace quillet::exporting {
namespace {

// Each page overflows the arena's buffer. Were the overflow block's size kept and doubled
// from page to page, the fortieth would ask for a terabyte.
TEST(PageArenaTest, PagesLargerThanTheBufferDoNotGrowTheNextOne) {
  PageArena arena(1024);
  for (int page = 0; page < 40; ++page) {
    auto storage = arena.Fresh();
    boost::json::array values(storage);
    for (int i = 0; i < 100; ++i) values.emplace_back(std::string(1000, 'x'));
    EXPECT_EQ(values.size(), 100u);
  }
}

}  // namespace
}  // namespace quillet::exporting
