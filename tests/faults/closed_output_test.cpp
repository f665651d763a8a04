// Standard output that stops taking bytes mid-run (the reader of a pipe went away): no
// further request is sent, and the run ends with one line saying so.
#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>

#include "faults/run_at.h"
#include "support/fake_notion.h"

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
  // Twenty linked pages: without the check every one of them would be fetched.
  fake.OnCall("GET", "/v1/users", [](const RecordedRequest& r) {
    int n = 0;
    if (auto at = r.query.find("start_cursor=c"); at != std::string::npos) n = std::stoi(r.query.substr(at + 14));
    Reply reply;
    reply.body = R"({"object":"list","results":[{"object":"user","id":"u)" + std::to_string(n) +
                 R"(","type":"person","name":"N"}],"has_more":)" + (n < 19 ? "true" : "false") +
                 R"(,"next_cursor":)" + (n < 19 ? "\"c" + std::to_string(n + 1) + "\"" : "null") + "}";
    return reply;
  });
  FailingBuf buf(80);  // room for the first trace line or two
  std::ostream out(&buf);
  auto r = RunAt(fake.BaseUrl(), {"user", "list", "--all", "--debug"}, 5000, &out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(fake.Requests().size(), 1u);  // the first page's trace already fails
  EXPECT_NE(r.err.find("write output: standard output is closed\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

}  // namespace
}  // namespace quillet::testing
