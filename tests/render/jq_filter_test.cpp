/*
 * Checks a jq program that is compiled once and then run over JSON text, with its results appended
 * to a string. Compile and Run both return either success or an error whose message is jq's own
 * wording. The tests cover the output format, a program that does not compile, a failure partway
 * through the results, and repeated runs of one filter.
 */
#include "render/jq_filter.h"

#include <gtest/gtest.h>

namespace quillet::render {
namespace {

struct Case {
  const char* program;
  const char* input;
  const char* out;
};

// A string result is written without quotes or escapes, so a newline inside it really breaks the
// line. Other results are printed compactly with sorted keys. A missing key still gives a null
// line, whereas empty yields no result and therefore no output.
TEST(JqFilter, StringsRawOtherValuesCompactOneALine) {
  const Case cases[] = {
      {".name", R"({"name":"Ada"})", "Ada\n"},
      {".results[].id", R"({"results":[{"id":"a"},{"id":"b"}]})", "a\nb\n"},
      {".", R"({"b":[1,2],"a":{"x":true}})", "{\"a\":{\"x\":true},\"b\":[1,2]}\n"},
      {".n", R"({"n":1.5})", "1.5\n"},
      {".missing", R"({})", "null\n"},
      {"empty", R"({})", ""},
      // Our printer's escaping applies to what jq gives back.
      {".", "[\"<\\u0001>\"]", "[\"\\u003c\\u0001\\u003e\"]\n"},
      {".s", "{\"s\":\"line\\nnext\"}", "line\nnext\n"},
  };
  for (const auto& c : cases) {
    auto filter = JqFilter::Compile(c.program);
    ASSERT_TRUE(filter) << c.program << ": " << filter.error().message();
    std::string out;
    auto r = filter->Run(c.input, out);
    ASSERT_TRUE(r) << c.program << ": " << r.error().message();
    EXPECT_EQ(out, c.out) << c.program;
  }
}

TEST(JqFilter, CompileErrorHoldsJqMessage) {
  auto filter = JqFilter::Compile(".results[");
  ASSERT_FALSE(filter);
  // rfind with position 0 can only match at the start, so this is a prefix test. The rest of the
  // message is left open.
  EXPECT_EQ(filter.error().message().rfind("jq: error: syntax error", 0), 0u)
      << filter.error().message();
}

TEST(JqFilter, RuntimeErrorKeepsEarlierResults) {
  auto filter = JqFilter::Compile(".[] | .id");
  ASSERT_TRUE(filter);
  std::string out;
  // The first element yields "a"; the second is a string, which has no .id, so the run fails after
  // one line has already been appended.
  auto r = filter->Run(R"([{"id":"a"},"oops"])", out);
  ASSERT_FALSE(r);
  EXPECT_EQ(out, "a\n");
  EXPECT_EQ(r.error().message(), "jq: error: Cannot index string with string \"id\"");
}

TEST(JqFilter, RunsAgainOnEachInput) {
  auto filter = JqFilter::Compile(".id");
  ASSERT_TRUE(filter);
  std::string out;
  ASSERT_TRUE(filter->Run(R"({"id":"1"})", out));
  // out is not cleared between runs, so the second result lands after the first.
  ASSERT_TRUE(filter->Run(R"({"id":"2"})", out));
  EXPECT_EQ(out, "1\n2\n");
}

}  // namespace
}  // namespace quillet::render
