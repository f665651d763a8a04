// Standard output that stops taking bytes mid-run (the reader of a pipe went away): no
// further request is sent, and the run ends with one line saying so.
#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>

#include "faults/run_at.h"
#include "support/fake_notion.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

// Takes `room` bytes, then refuses every write, as a pipe without a reader does.
class FailingBuf : public std::streambuf {
 public:
  explicit FailingBuf(size_t room) : room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (room_ == 0) return traits_type::eof();
    --room_;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    if (static_cast<size_t>(n) > room_) {
      room_ = 0;
      return 0;
    }
    room_ -= static_cast<size_t>(n);
    return n;
  }

 private:
  size_t room_;
};

TEST(ClosedOutput, NoRequestAfterOutputFails) {
  FakeNotion fake;
  const std::string db = "81330e48-f097-419f-9c32-30ad309e521e";
  fake.OnFixture("GET", "/v1/databases/" + db, "database.json");
  fake.On("POST", "/v1/pages", 200, R"({"object":"page","id":"p"})").Repeatedly();
  // Twenty rows, each followed by a progress line: without the check every one of them
  // would be created.
  std::string rows = "[";
  for (int i = 0; i < 20; ++i) rows += std::string(i ? "," : "") + R"({"Name":"row"})";
  TempDir dir;
  const std::string file = dir.Write("rows.json", rows + "]");
  FailingBuf buf(40);  // room for the first progress line or two
  std::ostream out(&buf);
  auto r = RunAt(fake.BaseUrl(), {"db", "add-bulk", db, "--file", file}, 5000, &out);
  EXPECT_EQ(r.status, 1);
  // The schema and three rows: the third progress line is the one that fails.
  EXPECT_EQ(fake.Requests().size(), 4u);
  // One line: the rows never sent are counted as failed.
  EXPECT_TRUE(r.err.starts_with("Error: ")) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

}  // namespace
}  // namespace quillet::testing
