#include "export/reply_skim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client.h"

namespace quillet::exporting {

using client::CursorFields;
using client::CursorFieldsOf;
using client::DecodeObject;
namespace {

TEST(SkimCursorFields, AgreesWithTheDecoder) {
  const char* cases[] = {
      R"({"object":"list","results":[],"next_cursor":"c2","has_more":true})",
      R"({"results": [{"id": "a", "has_more": true, "next_cursor": "inner"}], "has_more": false})",
      " \n{ \"has_more\" : true , \"next_cursor\" : \"c 3\" }\n ",
      // Brackets, quotes and escapes inside strings; a key-like string as a value.
      R"({"x": "a\"}{[\\", "y": ["has_more", {"z": "]"}], "next_cursor": "ok", "has_more": true})",
      // Values of other kinds read as absent.
      R"({"has_more": "true", "next_cursor": 7})",
      R"({"has_more": 1, "next_cursor": null})",
      R"({"has_more": {"a": true}, "next_cursor": ["c"]})",
      R"({"has_more": false, "next_cursor": ""})",
      // A repeated member counts by its last occurrence.
      R"({"has_more": true, "next_cursor": "a", "has_more": false, "next_cursor": "b"})",
      R"({"next_cursor": "a", "next_cursor": {}})",
      "{}",
      R"({"next_cursor":"ü-ä"})",
      // The service's own tail, read from the end: quotes, backslash runs and brackets in the
      // values after the fields, and a key-like text inside the results.
      R"({"results":[{"a":"\"next_cursor\":\"no\""}],"next_cursor":"c2","has_more":true,)"
      R"("type":"page_or_database","page_or_database":{},"request_id":"r\\\"x\\"})",
      R"({"next_cursor":"c","has_more":true,"tail":[{"k":"}]\"[","n":[-1.5E+2,null,false]}]})",
      R"({"has_more":true,"x":{"next_cursor":"inner"}})",
  };
  std::vector<std::string> texts(std::begin(cases), std::end(cases));
  // A value after the fields too long to walk back over: the forward pass reads it.
  texts.push_back(R"({"has_more":true,"next_cursor":"c9","big":[")" + std::string(10000, '[') +
                  R"("]})");
  for (const std::string& text : texts) {
    auto skimmed = SkimCursorFields(text);
    ASSERT_TRUE(skimmed) << text;
    auto decoded = DecodeObject(text);
    ASSERT_TRUE(decoded) << text;
    CursorFields expected = CursorFieldsOf(*decoded);
    EXPECT_EQ(skimmed->has_more, expected.has_more) << text;
    EXPECT_EQ(skimmed->next_cursor, expected.next_cursor) << text;
  }
  EXPECT_TRUE(SkimCursorFields(R"({"has_more":true,"next_cursor":"c2"})")->has_more);
}

TEST(SkimCursorFields, CannotTellWhatOnlyDecodingShows) {
  const char* cases[] = {
      "",
      "null",
      "[]",
      R"("text")",
      "{",
      R"({"a": "unterminated)",
      R"({"a": [})",
      R"({"a": 1}})",
      R"({"a": 1} x)",
      R"({"a": "\)",
      // Escapes in a top-level key or in the cursor: decoding decides what they say.
      R"({"has\u005fmore": true})",
      R"({"next_cursor": "c\u0032"})",
  };
  for (const char* text : cases) EXPECT_FALSE(SkimCursorFields(text)) << text;
}

TEST(ReadCursorFields, FallsBackToTheDecoder) {
  auto escaped = ReadCursorFields(R"({"has\u005fmore": true, "next_cursor": "c\u0032"})");
  ASSERT_TRUE(escaped);
  EXPECT_TRUE(escaped->has_more);
  EXPECT_EQ(escaped->next_cursor, "c2");

  auto null_reply = ReadCursorFields("null");
  ASSERT_TRUE(null_reply);
  EXPECT_FALSE(null_reply->has_more);

  for (const char* bad : {"{\"results\": [", "[1]", "nope"}) {
    auto read = ReadCursorFields(bad);
    ASSERT_FALSE(read) << bad;
    EXPECT_EQ(read.error().message(), DecodeObject(bad).error().message());
  }
}

}  // namespace
}  // namespace quillet::exporting
