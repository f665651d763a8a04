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
  // An endless list: each page one row and the promise of another.
  int pages = 0;
  fake.OnCall("POST", "/v1/databases/" + db + "/query",
              [&pages](const RecordedRequest&) {
                ++pages;
                return Reply{200, R"({"object":"list","results":[{"object":"page","id":"p)" +
                                      std::to_string(pages) +
                                      R"(","properties":{}}],"has_more":true,"next_cursor":"c)" +
                                      std::to_string(pages) + R"("})"};
              })
      .Repeatedly();
  FailingBuf buf(40);  // room for the first line or two
  std::ostream out(&buf);
  auto r = RunAt(fake.BaseUrl(), {"db", "query", db, "--all", "-f", "ndjson"}, 5000, &out);
  EXPECT_EQ(r.status, 1);
  // Each page is written before the next is asked for: the write that fails ends the run.
  EXPECT_LE(fake.Requests().size(), 5u);
  EXPECT_NE(r.err.find("write output"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

}  // namespace
}  // namespace quillet::testing
