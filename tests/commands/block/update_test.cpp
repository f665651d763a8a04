/*
 * Checks `block update` by the requests it makes and the errors it prints, with FakeNotion
 * answering. The update is a PATCH whose body is keyed by block type, so without --type the
 * command first reads the block to learn it, and with --type it goes straight to the PATCH.
 * Missing text, failed calls and a language given for another type of block are reported on the
 * error stream.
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

TEST(BlockUpdate, TypeReadFromTheBlockOrMapped) {
  FakeNotion fake;
  // The type in this reply becomes the key of the PATCH body: a quote read here gives {"quote":
  // ...} below. The spaces around " new " must survive.
  fake.OnJson("GET", "/v1/blocks/edbab45572c72a5d9440b40bcc0500c0",
              content::samples::WithId("edbab45572c72a5d9440b40bcc0500c0", "quote", "old"));
  fake.On("PATCH", "/v1/blocks/edbab45572c72a5d9440b40bcc0500c0", 200,
          R"({"object":"block","id":"edbab45572c72a5d9440b40bcc0500c0"})");
  auto r = RunCli(fake, {"block", "update", "edbab45572c72a5d9440b40bcc0500c0", "--text", " new "});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Block updated\n");
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[1].Json(),
            json::parse(R"({"quote":{"rich_text":[{"text":{"content":" new "}}]}})"));

  fake.Clear();
  fake.On("PATCH", "/v1/blocks/edbab45572c72a5d9440b40bcc0500c0", 200,
          R"({"object":"block","id":"edbab45572c72a5d9440b40bcc0500c0"})");
  auto typed = RunCli(fake, {"block", "update", "edbab45572c72a5d9440b40bcc0500c0", "--type",
                             "todo", "--text", "x", "-f", "json"});
  EXPECT_EQ(json::parse(typed.out),
            json::parse(R"({"object":"block","id":"edbab45572c72a5d9440b40bcc0500c0"})"));
  requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Json(),
            json::parse(R"({"to_do":{"rich_text":[{"text":{"content":"x"}}]}})"));
}

TEST(BlockUpdate, MissingTextComesAfterTheTypeLookup) {
  FakeNotion fake;
  fake.OnJson("GET", "/v1/blocks/edbab45572c72a5d9440b40bcc0500c0",
              content::samples::WithId("edbab45572c72a5d9440b40bcc0500c0", "quote", "old"));
  auto r = RunCli(fake, {"block", "update", "edbab45572c72a5d9440b40bcc0500c0"});
  // Text is checked after the type is known, so the lookup is still sent, once; with --type given,
  // the same error comes with no request at all.
  EXPECT_EQ(r.err, "Error: --text is required\n");
  EXPECT_EQ(fake.Requests().size(), 1u);

  fake.Clear();
  auto typed = RunCli(fake, {"block", "update", "edbab45572c72a5d9440b40bcc0500c0", "--type", "p"});
  EXPECT_EQ(typed.err, "Error: --text is required\n");
  EXPECT_TRUE(fake.Requests().empty());

  FakeNotion failing;
  failing.On("GET", "/v1/blocks/edbab45572c72a5d9440b40bcc0500c0", 404,
             json::serialize(testing::FixtureJson("errors.json").at("object_not_found")));
  auto lookup =
      RunCli(failing, {"block", "update", "edbab45572c72a5d9440b40bcc0500c0", "--text", "x"});
  // The words before the service's error code tell the two calls apart: "get block" for the
  // lookup, "update block" when -t skips it and the PATCH fails.
  EXPECT_EQ(lookup.err.rfind("Error: get block: object_not_found: ", 0), 0u) << lookup.err;
  failing.On("PATCH", "/v1/blocks/edbab45572c72a5d9440b40bcc0500c0", 404,
             json::serialize(testing::FixtureJson("errors.json").at("object_not_found")));
  auto update = RunCli(
      failing, {"block", "update", "edbab45572c72a5d9440b40bcc0500c0", "--text", "x", "-t", "p"});
  EXPECT_EQ(update.err.rfind("Error: update block: object_not_found: ", 0), 0u) << update.err;
}

TEST(BlockUpdate, LanguageOfACodeBlockInTheServicesNames) {
  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/c1000000000000000000000000000001", 200,
          R"({"object":"block","id":"c1"})");
  auto r = RunCli(fake, {"block", "update", "c1000000000000000000000000000001", "-t", "code",
                         "--lang", "ts", "--text", "let x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      fake.Requests().at(0).Json(),
      json::parse(
          R"({"code":{"rich_text":[{"text":{"content":"let x"}}],"language":"typescript"}})"));
  fake.On("PATCH", "/v1/blocks/c1000000000000000000000000000001", 200,
          R"({"object":"block","id":"c1"})");
  // For a code block --lang is enough without --text, and the body then holds the language alone.
  auto only = RunCli(
      fake, {"block", "update", "c1000000000000000000000000000001", "-t", "code", "--lang", "yml"});
  EXPECT_EQ(only.status, 0) << only.err;
  EXPECT_EQ(fake.Requests().at(1).Json(), json::parse(R"({"code":{"language":"yaml"}})"));

  // No -t in this run, so the type comes from this reply, and a quote rejects --lang.
  fake.OnJson("GET", "/v1/blocks/a1000000000000000000000000000001",
              content::samples::WithId("q1", "quote", "old"));
  auto wrong = RunCli(
      fake, {"block", "update", "a1000000000000000000000000000001", "--lang", "go", "--text", "x"});
  EXPECT_EQ(wrong.err, "Error: --lang applies to code blocks only (this block is quote)\n");
  // Two PATCHes from above plus this lookup; a third PATCH would make it 4.
  EXPECT_EQ(fake.Requests().size(), 3u);
}

}  // namespace
}  // namespace quillet::commands
