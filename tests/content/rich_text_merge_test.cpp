/*
 * Checks how MergeRichText combines an edited reading of rich text with the items a page already
 * holds. It gets three arrays: the held items, the same items as the file shows them, and the
 * items read after the edit. Held builds the first kind, Shown and Read build the other two, and
 * Summary flattens the result into one string per case. The cases cover edits to words,
 * annotations, colours and mentions, and text too long for one item.
 */
#include "content/rich_text_merge.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace quillet::content {
namespace {

namespace json = boost::json;

// Fetched items: text with a colour, a user mention, an inline equation.
json::object Held(const std::string& text, const std::string& color = "default") {
  // The text is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
  // Underline is always on, so that a merge that loses it shows up in the summary.
  return json::parse(R"({"type":"text","text":{"content":")" + text +
                     R"(","link":null},"annotations":{"bold":false,"italic":false,)"
                     R"("strikethrough":false,"underline":true,"code":false,"color":")" +
                     color + R"("},"plain_text":")" + text + R"(","href":null})")
      .as_object();
}
// The full form has a name, a type and annotations that the version read from the file lacks, so
// the two can only be matched by what they share, such as the user's ID.
const json::object kMention = json::parse(R"({"type":"mention","mention":{"type":"user",
    "user":{"object":"user","id":"u1","name":"Ada"}},"annotations":{"bold":false,"italic":false,
    "strikethrough":false,"underline":false,"code":false,"color":"default"},
    "plain_text":"@Ada","href":null})")
                                  .as_object();
const json::object kEquation = json::parse(R"({"type":"equation","equation":{"expression":"x^2"},
    "annotations":{"bold":false,"italic":false,"strikethrough":false,"underline":false,
    "code":false,"color":"default"},"plain_text":"x^2","href":null})")
                                   .as_object();

// Parsed items as the Markdown reader gives them.
json::object Read(const std::string& text, bool bold = false) {
  // Without bold there is no annotations member at all, which stands for text typed with no markup
  // around it.
  json::object item = json::parse(R"({"text":{"content":")" + text + R"("}})").as_object();
  if (bold) item["annotations"] = {{"bold", true}};
  return item;
}

// The file shows underline and colour too (<span underline="true" color="red">).
json::object Shown(const std::string& text, const std::string& color = "default",
                   bool bold = false) {
  json::object item = Read(text, bold);
  // The assignment below replaces any annotations Read has set, so bold has to be added again
  // here. The default colour is left out, whereas a held item spells it "default".
  json::object annotations{{"underline", true}};
  if (bold) annotations["bold"] = true;
  if (color != "default") annotations["color"] = color;
  item["annotations"] = std::move(annotations);
  return item;
}

// A mention as the edit file reads it back: its ID and the name it shows.
const json::object kMentionRead = json::parse(R"({"type":"mention","mention":{"user":{"id":"u1"}},
    "plain_text":"@Ada"})")
                                      .as_object();
const json::object kEquationRead = json::parse(R"({"type":"equation",
    "equation":{"expression":"x^2"}})")
                                       .as_object();

// Each result item as "text|colour|underline|bold" or "@mention" / "$equation".
std::string Summary(const json::array& items) {
  std::string out;
  for (const json::value& v : items) {
    const json::object& item = v.as_object();
    // The kind is decided by which member is present, not by "type", because the items read from
    // the file do not all have a type.
    if (item.contains("mention")) {
      out += "@" + std::string(item.at("mention").at("user").at("id").as_string());
    } else if (item.contains("equation")) {
      out += "$" + std::string(item.at("equation").at("expression").as_string());
    } else {
      // at() throws on a missing key, so each text item in the result must carry colour, underline
      // and bold, even where the edited item had none. Text with neither underline nor bold ends
      // in two bars, as in "!|default||".
      const json::object& a = item.at("annotations").as_object();
      out += std::string(item.at("text").at("content").as_string()) + "|" +
             std::string(a.at("color").as_string()) + (a.at("underline").as_bool() ? "|u" : "|") +
             (a.at("bold").as_bool() ? "|b" : "|");
    }
    // Held items carry plain_text, and so does a mention read from the file, so this checks that
    // the merge drops it even from items it keeps.
    EXPECT_FALSE(item.contains("plain_text"));
    out += "; ";
  }
  return out;
}

TEST(MergeRichText, UnchangedRunsKeepTheirItemsAndChangedOnesTakeTheEdit) {
  const json::array held{Held("Ask "),  kMention, Held(" about "), Held("red tpyo", "red"),
                         Held(" and "), kEquation};
  // How the file shows it: every annotation, the mention by its ID, the equation.
  const json::array as_read{Shown("Ask "),    kMentionRead,
                            Shown(" about "), Shown("red tpyo", "red"),
                            Shown(" and "),   kEquationRead};
  // This user is in no held item, so its mention can only come from the edited array.
  const json::object kOther = json::parse(R"({"type":"mention","mention":{"user":{"id":"u2"}},
      "plain_text":"@Bo"})")
                                  .as_object();
  // The results are cut at the held items' boundaries as well as at the edit's. With the colour
  // removed, the file gives one run, " about red tpyo and ", yet three items come back, and only
  // the middle one changes colour. With the mention removed, "Ask  about " is split again where
  // the mention stood. Making "about" bold goes the other way and splits one held item into three.
  // The typed "!" has no annotations and takes none from its neighbour.
  struct Case {
    const char* name;
    json::array edited;
    const char* want;
  } cases[] = {
      {"nothing changed", as_read,
       "Ask |default|u|; @u1;  about |default|u|; red tpyo|red|u|;  and |default|u|; $x^2; "},
      {"a word fixed inside red text: the fix stays red and underlined",
       {Shown("Ask "), kMentionRead, Shown(" about "), Shown("red typo", "red"), Shown(" and "),
        kEquationRead},
       "Ask |default|u|; @u1;  about |default|u|; red typo|red|u|;  and |default|u|; $x^2; "},
      {"a word made bold",
       {Shown("Ask "), kMentionRead, Shown(" "), Shown("about", "default", true), Shown(" "),
        Shown("red tpyo", "red"), Shown(" and "), kEquationRead},
       "Ask |default|u|; @u1;  |default|u|; about|default|u|b;  |default|u|; "
       "red tpyo|red|u|;  and |default|u|; $x^2; "},
      {"the colour taken off a word (its span removed)",
       {Shown("Ask "), kMentionRead, Shown(" about red tpyo and "), kEquationRead},
       "Ask |default|u|; @u1;  about |default|u|; red tpyo|default|u|;  and |default|u|; $x^2; "},
      {"the mention removed",
       {Shown("Ask  about "), Shown("red tpyo", "red"), Shown(" and "), kEquationRead},
       "Ask |default|u|;  about |default|u|; red tpyo|red|u|;  and |default|u|; $x^2; "},
      {"another person mentioned in its place",
       {Shown("Ask "), kOther, Shown(" about "), Shown("red tpyo", "red"), Shown(" and "),
        kEquationRead},
       "Ask |default|u|; @u2;  about |default|u|; red tpyo|red|u|;  and |default|u|; $x^2; "},
      {"text typed at the end",
       {Shown("Ask "), kMentionRead, Shown(" about "), Shown("red tpyo", "red"), Shown(" and "),
        kEquationRead, Read("!")},
       "Ask |default|u|; @u1;  about |default|u|; red tpyo|red|u|;  and |default|u|; $x^2; "
       "!|default||; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Summary(MergeRichText(held, as_read, c.edited)), c.want);
  }
}

TEST(MergeRichText, LongEditsAreSplitAtTheServicesLimit) {
  // The held "x" stays an item of its own and does not count towards the first piece. The 4500 new
  // characters are cut into 2000, 2000 and 500, and each piece repeats the underline. The array of
  // items as read is empty here.
  const json::array merged = MergeRichText({Held("x")}, {}, {Shown("x" + std::string(4500, 'a'))});
  EXPECT_EQ(Summary(merged), "x|default|u|; " + std::string(2000, 'a') + "|default|u|; " +
                                 std::string(2000, 'a') + "|default|u|; " + std::string(500, 'a') +
                                 "|default|u|; ");
}

}  // namespace
}  // namespace quillet::content
