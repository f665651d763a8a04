#include "render/jq_filter.h"
#include "render/json.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cmath>
#include <vector>

namespace quillet::render {
namespace {

struct Case {
  const char* program;
  const char* input;
  const char* out;
};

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
      // Numbers in our forms, NaN as null and the infinities as the largest doubles (jq's).
      {"[.[] , 1e1000, -1e1000, nan, 1e17, 1e21, 0.1, 1e-7, -0]", "[100, 1.5]",
       "[100,1.5,1.7976931348623157e+308,-1.7976931348623157e+308,null,100000000000000000,"
       "1e+21,0.1,1e-7,0]\n"},
      // Keys in byte order at every depth, whatever order jq built them in.
      {"{z: 1, a: {y: [true, false, null], b: \"\"}, \"\\u00e9\": 2, B: 3}", "null",
       "{\"B\":3,\"a\":{\"b\":\"\",\"y\":[true,false,null]},\"z\":1,\"\u00e9\":2}\n"},
      {"[.[] | tostring]", R"([{"a":[1,{"b":2}]}])", "[\"{\\\"a\\\":[1,{\\\"b\\\":2}]}\"]\n"},
      // `input` and `inputs`: there is only ever the one value.
      {"[., inputs]", "1", "[1]\n"},
      {"[., (try input catch .)]", "1", "[1,\"break\"]\n"},  // as jq 1.6 has it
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

// A value of ours goes to jq without text between, and jq sees what it would have read from
// our compact text: numbers as doubles, members in key order, strings with their controls.
TEST(JqFilter, ValuesGoToJqAsTheirTextWouldHave) {
  const auto value = boost::json::parse(
      R"({"z":{"y":1,"b":[true,null,"\u0001<"]},"a":9007199254740993,"m":-0.5,"e":{}})");
  for (const char* program : {".", "keys_unsorted, (.z | keys_unsorted), [.. | numbers]",
                              "to_entries | map(.key) | join(\",\")", ".z.b[2] | explode"}) {
    auto filter = JqFilter::Compile(program);
    ASSERT_TRUE(filter) << program;
    std::string from_value, from_text;
    ASSERT_TRUE(filter->RunValue(value, from_value)) << program;
    ASSERT_TRUE(filter->Run(*Compact(value), from_text)) << program;  // the text we made before
    EXPECT_EQ(from_value, from_text) << program;
  }
  auto filter = JqFilter::Compile(".");
  ASSERT_TRUE(filter);
  std::string out;
  auto refused = filter->RunValue(boost::json::value(INFINITY), out);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "json: unsupported value: +Inf");
  EXPECT_EQ(out, "");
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

// halt and halt_error end the run with jq's message and exit status; error(null) is an error,
// not `empty` (as jq 1.6 has it).
TEST(JqFilter, HaltAndNullErrorEndTheRunAsJqDoes) {
  struct HaltCase {
    const char* program;
    const char* out;      // results before the halt
    const char* message;  // as jq writes it to standard error
    int status;
  };
  const HaltCase cases[] = {
      {"1, halt_error", "1\n", "{\"a\":\"\\u003c\"}\n", 5},  // our printer's JSON
      {"halt_error(5)", "", "{\"a\":\"\\u003c\"}\n", 5},
      {".a | halt_error", "", "<", 5},  // a string as it is, no newline added
      {"\"bye\\n\" | halt_error(2)", "", "bye\n", 2},
      {"null | halt_error(3)", "", "", 3},
      {"halt", "", "", 0},
  };
  for (const auto& c : cases) {
    auto filter = JqFilter::Compile(c.program);
    ASSERT_TRUE(filter) << c.program << ": " << filter.error().message();
    std::string out;
    auto r = filter->Run(R"({"a":"<"})", out);
    ASSERT_FALSE(r) << c.program;
    EXPECT_EQ(r.error().kind(), ErrorKind::kHalted) << c.program;
    EXPECT_EQ(r.error().message(), c.message) << c.program;
    EXPECT_EQ(r.error().exit_status(), c.status) << c.program;
    EXPECT_EQ(out, c.out) << c.program;
    // A halted jq is never started again (libjq 1.6 frees the halt's values twice if it is):
    // every later input ends the same way, with nothing run.
    std::string again;
    auto second = filter->Run(R"({"a":"<"})", again);
    ASSERT_FALSE(second) << c.program;
    EXPECT_EQ(second.error().kind(), ErrorKind::kHalted) << c.program;
    EXPECT_EQ(again, "") << c.program;
  }

  for (const char* program : {"error(null)", "null | error", "1 as $x | error(null)"}) {
    auto filter = JqFilter::Compile(program);
    ASSERT_TRUE(filter) << program << ": " << filter.error().message();
    std::string out;
    auto r = filter->Run("{}", out);
    ASSERT_FALSE(r) << program;
    EXPECT_EQ(r.error().message(), "jq: error (not a string): null") << program;
    EXPECT_EQ(r.error().kind(), ErrorKind::kGeneric) << program;
  }
  // Other errors and messages are as before; a program of its own `error` keeps it.
  auto own = JqFilter::Compile("def error(m): \"mine\"; error(null)");
  ASSERT_TRUE(own);
  std::string out;
  ASSERT_TRUE(own->Run("{}", out));
  EXPECT_EQ(out, "mine\n");
  auto caught = JqFilter::Compile("try error(\"boom\") catch .");
  ASSERT_TRUE(caught);
  out.clear();
  ASSERT_TRUE(caught->Run("{}", out));
  EXPECT_EQ(out, "boom\n");
  // `input` has nothing to give: said plainly.
  auto input = JqFilter::Compile("input");
  ASSERT_TRUE(input);
  out.clear();
  auto none = input->Run("1", out);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(),
            "jq: error: No more inputs (--jq is given one value: input and inputs have no other)");
  // jq's messages quote the program as the user wrote it.
  auto refused = JqFilter::Compile(".a |");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message().find("__quillet"), std::string::npos)
      << refused.error().message();
}

TEST(JqFilter, DebugMessagesGoToTheSink) {
  auto filter = JqFilter::Compile("debug | .a, (\"\\u001b\" | debug | empty)");
  ASSERT_TRUE(filter);
  std::vector<std::string> messages;
  filter->OnDebug([&](std::string_view m) { messages.emplace_back(m); });
  std::string out;
  ASSERT_TRUE(filter->Run(R"({"a":1})", out));
  EXPECT_EQ(out, "1\n");
  EXPECT_EQ(messages,
            (std::vector<std::string>{R"(["DEBUG:",{"a":1}])", R"(["DEBUG:","\u001b"])"}));
}

// Results are handed on while the program runs; a drain that fails stops it.
TEST(JqFilter, ResultsAreDrainedAsTheyCome) {
  auto filter = JqFilter::Compile("range(1e9)");
  ASSERT_TRUE(filter);
  std::string out;
  std::size_t drained = 0;
  std::size_t largest = 0;
  auto r = filter->Run("null", out, [&](std::string& chunk) -> Result<void> {
    largest = std::max(largest, chunk.size());
    drained += chunk.size();
    chunk.clear();
    if (drained > 1000000) return Fail(ErrorKind::kPipeClosed, "closed");
    return {};
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::kPipeClosed);
  EXPECT_LT(largest, 100u * 1024);
  EXPECT_TRUE(out.empty());
  // The filter runs again after a stopped run.
  out.clear();
  auto again = filter->Run("null", out, [](std::string&) -> Result<void> { return Fail("x"); });
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "x");
}

// A value deeper than our printer goes keeps jq's own text rather than failing.
TEST(JqFilter, DeepValuesKeepJqsText) {
  auto filter = JqFilter::Compile("reduce range(12000) as $i (0; [.]) | flatten");
  ASSERT_TRUE(filter);
  std::string out;
  ASSERT_TRUE(filter->Run("null", out));
  EXPECT_EQ(out, "[0]\n");
  auto deep = JqFilter::Compile("reduce range(12000) as $i (0; [.])");
  ASSERT_TRUE(deep);
  out.clear();
  ASSERT_TRUE(deep->Run("null", out));
  // jq's dump cuts what it cannot print.
  EXPECT_TRUE(out.starts_with("[[[[")) << out.substr(0, 20);
  EXPECT_TRUE(out.ends_with("]]]]\n"));
}

}  // namespace
}  // namespace quillet::render
