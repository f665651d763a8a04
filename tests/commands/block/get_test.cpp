/*
 * Runs "block get" and checks both of its outputs, a labelled header followed by the block as
 * text, or the block's JSON, and the error when the service does not find the block.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using testing::FakeNotion;
using testing::RunCli;

TEST(BlockGet, HeaderFieldsThenTheBlockLine) {
  FakeNotion fake;
  json::object todo = content::samples::WithId("af0477ff000000000000000000000001", "to_do", "Agree on price points");
  // A checked item tells the two box signs apart: the text output must show ☑.
  todo["to_do"].as_object()["checked"] = true;
  // The same block is read twice, once for each output format.
  fake.OnJson("GET", "/v1/blocks/af0477ff000000000000000000000001", todo).Repeatedly();
  // The spaces around the ID have to be trimmed, because the scripted path has none.
  auto r = RunCli(fake, {"block", "get", " af0477ff000000000000000000000001 "});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "🧱 Block: to_do\n"
            "ID:             af0477ff000000000000000000000001\n"
            "Type:           to_do\n"
            "Has Children:   false\n"
            "\n"
            "☑ Agree on price points\n");

  auto j = RunCli(fake, {"block", "get", "af0477ff000000000000000000000001", "--format", "json"});
  // JSON output keeps the whole block, including members the text output does not show.
  EXPECT_EQ(json::parse(j.out), json::value(todo));
}

TEST(BlockGet, FailureIsWrapped) {
  FakeNotion fake;
  fake.On("GET", "/v1/blocks/0000000000000000000000000000dead", 404,
          json::serialize(testing::FixtureJson("errors.json").at("object_not_found")));
  auto r = RunCli(fake, {"block", "get", "0000000000000000000000000000dead"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: get block: object_not_found: ", 0), 0u) << r.err;
  // Not even part of the header may be printed when the read fails.
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace quillet::commands
