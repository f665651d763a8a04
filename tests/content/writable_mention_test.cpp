#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/rich_text_merge.h"

namespace quillet::content {
namespace {

namespace json = boost::json;

// Fetched mentions as requests hold them: no `type` beside the kind's member, and what is
// named by id, by id only.
TEST(WritableMention, EachKindAsTheRequestTypesHaveIt) {
  struct Case {
    const char* fetched;
    const char* written;
  } cases[] = {
      {R"({"type":"user","user":{"object":"user","id":"u1","name":"Ada","type":"person","person":{}}})",
       R"({"user":{"id":"u1"}})"},
      {R"({"type":"page","page":{"id":"pg"}})", R"({"page":{"id":"pg"}})"},
      {R"({"type":"database","database":{"id":"db"}})", R"({"database":{"id":"db"}})"},
      {R"({"type":"date","date":{"start":"2024-03-29","end":null,"time_zone":null}})",
       R"({"date":{"start":"2024-03-29","end":null,"time_zone":null}})"},
      {R"({"type":"template_mention","template_mention":{"type":"template_mention_date","template_mention_date":"today"}})",
       R"({"template_mention":{"type":"template_mention_date","template_mention_date":"today"}})"},
      {R"({"type":"custom_emoji","custom_emoji":{"id":"e1","name":"party","url":"https://e.x/p.png"}})",
       R"({"custom_emoji":{"id":"e1"}})"},
      {R"({"page":{"id":"pg"}})", R"({"page":{"id":"pg"}})"},  // no type: the kind's member
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fetched);
    EXPECT_EQ(WritableMention(json::parse(c.fetched).as_object()), json::parse(c.written));
  }
  const json::object item = WritableRichTextItem(
      json::parse(
          R"({"type":"mention","mention":{"type":"page","page":{"id":"pg"}},"plain_text":"Plan",
          "href":"https://www.notion.so/pg"})")
          .as_object());
  EXPECT_EQ(item, json::parse(R"({"type":"mention","mention":{"page":{"id":"pg"}}})"));
}

}  // namespace
}  // namespace quillet::content
