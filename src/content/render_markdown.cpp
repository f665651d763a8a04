/*
 * Turns block objects into Markdown text, appended to a string the caller owns. The entry points
 * at the end build a short-lived Writer over that string; Blocks walks an array and hands its
 * objects to Block, which picks the form by type and comes back to Blocks for nested content.
 * Nesting is carried by a prefix of spaces and "> " markers that grows on the way down. List items
 * leave out the closing blank line that most other blocks write, so Blocks adds one where a list
 * ends. The output is also read back, to spot empty text, existing blank lines and closing number
 * signs.
 */
#include "content/render_markdown.h"

#include <algorithm>
#include <boost/json/array.hpp>
#include <cstdint>
#include <string_view>
#include <vector>

#include "content/block_text.h"
#include "content/rich_text_markdown.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// Null both when the key is absent and when its value is not an object, so callers can chain
// lookups with one null check.
const json::object* Member(const json::object& block, std::string_view type) {
  const json::value* v = block.if_contains(type);
  return v != nullptr ? v->if_object() : nullptr;
}

// The key of the text inside the type member depends on the type, hence TextKey. The result points
// into the block and may be null or something other than an array.
const json::value* RichText(const json::object& block, std::string_view type) {
  const json::object* member = Member(block, type);
  return member != nullptr ? member->if_contains(TextKey(type)) : nullptr;
}

// The text of rich text in either form: `plain_text`, else the written `text.content`.
std::string PlainText(const json::value* rich) {
  std::string out;
  if (rich == nullptr || !rich->is_array()) return out;
  for (const json::value& element : rich->get_array()) {
    const json::object* item = element.if_object();
    if (item == nullptr) continue;
    // An item that has both forms must count once, so a string `plain_text` ends the work on this
    // item. A `plain_text` of another kind falls through to `text.content`.
    if (const json::value* plain = item->if_contains("plain_text"); plain && plain->is_string()) {
      out += plain->get_string();
      continue;
    }
    const json::value* text = item->if_contains("text");
    const json::value* content =
        text != nullptr && text->is_object() ? text->get_object().if_contains("content") : nullptr;
    if (content != nullptr && content->is_string()) out += content->get_string();
  }
  return out;
}

// A missing or non-boolean `checked` counts as unchecked.
bool Checked(const json::object& block) {
  const json::object* to_do = Member(block, "to_do");
  const json::value* checked = to_do != nullptr ? to_do->if_contains("checked") : nullptr;
  return checked != nullptr && checked->is_bool() && checked->get_bool();
}

// Children as fetched (`_children`) or as written (the type member's `children`).
const json::array* Children(const json::object& block, std::string_view type) {
  // The presence of `_children` decides, not its content: if it holds something other than an
  // array the result is null, and the written children are not consulted.
  if (const json::value* fetched = block.if_contains("_children")) return fetched->if_array();
  const json::object* member = Member(block, type);
  const json::value* kids = member != nullptr ? member->if_contains("children") : nullptr;
  return kids != nullptr ? kids->if_array() : nullptr;
}

bool IsListItem(std::string_view type) {
  return type == "bulleted_list_item" || type == "numbered_list_item" || type == "to_do";
}

// Two items of one Markdown list: "-" items (bullets and to-dos) or "1." items.
bool SameList(std::string_view a, std::string_view b) {
  // Bullets and to-dos share the "-" marker, so a to-do after a bullet continues the list, while a
  // numbered item after a bullet starts a new one and gets a blank line between.
  return IsListItem(a) && IsListItem(b) &&
         (a == "numbered_list_item") == (b == "numbered_list_item");
}

// GitHub alert kinds by the callout icon they stand for; other icons are shown in the text.
struct Alert {
  std::string_view kind;
  std::string_view emoji;
};
constexpr Alert kAlerts[] = {
    {"NOTE", "ℹ️"},    {"TIP", "💡"},        {"IMPORTANT", "❗"},
    {"WARNING", "⚠️"}, {"CAUTION", "🛑"},
};

// Drops a trailing variation selector, so that an icon stored with or without it matches the same
// alert. The strict size test leaves a string holding nothing but the selector as it is.
std::string_view WithoutVariation(std::string_view emoji) {
  constexpr std::string_view kVs16 = "\xEF\xB8\x8F";
  if (emoji.size() > kVs16.size() && emoji.substr(emoji.size() - kVs16.size()) == kVs16) {
    emoji.remove_suffix(kVs16.size());
  }
  return emoji;
}

// Empty for a missing icon and for a picture icon alike; Callout handles pictures separately. The
// view points into the block, so it lasts only as long as the block does.
std::string_view CalloutEmoji(const json::object& block) {
  const json::object* callout = Member(block, "callout");
  const json::object* icon = callout != nullptr ? Member(*callout, "icon") : nullptr;
  if (icon == nullptr) return {};
  const json::value* emoji = icon->if_contains("emoji");
  return emoji != nullptr && emoji->is_string() ? std::string_view(emoji->get_string())
                                                : std::string_view();
}

// `file.url` when `file` is an object, else `external.url`, else empty.
std::string_view MediaUrl(const json::object& block, std::string_view type) {
  const json::object* media = Member(block, type);
  if (media == nullptr) return {};
  for (std::string_view source : {"file", "external"}) {
    const json::object* holder = Member(*media, source);
    if (holder == nullptr) continue;
    return NestedString(*media, source, "url");
  }
  return {};
}

// Page links carry the id without its dashes: "12ab-34cd" ends the address as "12ab34cd".
std::string NotionUrl(std::string_view id) {
  std::string url = "https://www.notion.so/";
  for (char c : id) {
    if (c != '-') url.push_back(c);
  }
  return url;
}

// A block's colour as the service's Markdown writes it: a trailing ` {color="blue"}`.
std::string ColorAttribute(const json::object& block, std::string_view type) {
  const json::object* member = Member(block, type);
  const json::value* value = member != nullptr ? member->if_contains("color") : nullptr;
  const std::string_view color =
      value != nullptr && value->is_string() ? std::string_view(value->get_string()) : "";
  // The default colour is left unwritten. Callout cuts this result apart by position, counting on
  // one space and a brace in front and one brace behind, so a change of form here needs a change
  // there.
  if (color.empty() || color == "default") return {};
  return " {color=\"" + std::string(color) + "\"}";
}

bool Toggleable(const json::object& block, std::string_view type) {
  const json::object* member = Member(block, type);
  const json::value* flag = member != nullptr ? member->if_contains("is_toggleable") : nullptr;
  return flag != nullptr && flag->is_bool() && flag->get_bool();
}

// Trims spaces only: the prefix "> " becomes ">" and an indent becomes nothing. Blank and
// EndsWithBlank both use it, so the blank line one writes is the one the other recognises.
std::string RightTrimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Escapes what would start a block at the beginning of a line of text: "# ", "- ", "1. ",
// "> " and the like. `line` is already escaped inline.
void AppendLineStart(std::string& out, std::string_view line) {
  std::size_t spaces = 0;
  while (spaces < line.size() && line[spaces] == ' ') ++spaces;
  // All the leading spaces go, not just those beyond three, so the checks below see the first real
  // character: "    - a" becomes "- a" and then gets its backslash.
  if (spaces >= 4) line.remove_prefix(spaces);  // would be read as code
  if (line.empty()) return;
  const char c = line[0];
  // A line of one character is treated as if a space followed, because a lone marker at the end of
  // a line still opens a block.
  const char next = line.size() > 1 ? line[1] : ' ';
  bool escape = false;
  if (c == '#') {
    std::size_t n = 0;
    while (n < line.size() && line[n] == '#') ++n;
    // A heading takes one to six signs followed by a space, a tab or the end of the line. "## x"
    // is escaped; "#tag" and a run of seven are not.
    escape = n <= 6 && (n == line.size() || line[n] == ' ' || line[n] == '\t');
  } else if (c == '-' || c == '+' || c == '*') {
    // Besides list markers this catches lines made only of the marker and spaces, such as "---" or
    // "* * *", which would be read as a rule or as a heading underline. "-5" is left alone.
    escape = next == ' ' || next == '\t' || line.size() == 1 ||
             line.find_first_not_of(std::string(1, c) + " ") == std::string_view::npos;
  } else if (c == '>') {
    // A quote marker needs no space after it, so the character alone is enough.
    escape = true;
  } else if (c == '=') {
    // A line of equals signs under text would turn the text above into a heading.
    escape = line.find_first_not_of("= ") == std::string_view::npos;
  } else if (c >= '0' && c <= '9') {
    // An ordered-list number has at most nine digits, so a longer one cannot open a list and stays
    // unescaped. The backslash goes before the delimiter, as one before a digit would show up as
    // text: "12. x" becomes "12\. x", while "3.14" is unchanged because no space follows the
    // point.
    std::size_t n = 0;
    while (n < line.size() && n < 9 && line[n] >= '0' && line[n] <= '9') ++n;
    if (n < line.size() && (line[n] == '.' || line[n] == ')') &&
        (n + 1 == line.size() || line[n + 1] == ' ' || line[n + 1] == '\t')) {
      out.append(line.substr(0, n));
      out.push_back('\\');
      out.append(line.substr(n));
      return;
    }
  }
  if (escape) out.push_back('\\');
  out.append(line);
}

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // `starts` is not handed on to nested calls, so it receives offsets for the outermost array
  // only. A block that writes nothing can share its offset with the next one, and equal neighbours
  // are stored once, so there may be fewer offsets than blocks.
  void Blocks(const json::array& blocks, const std::string& prefix, bool loose_indent,
              std::vector<std::size_t>* starts = nullptr) {
    std::string_view previous;
    for (const json::value& element : blocks) {
      const json::object* block = element.if_object();
      if (block == nullptr) continue;
      const std::string_view type = BlockType(*block);
      // Where this block's text starts: before the blank line that may end a list above it.
      if (starts != nullptr && (starts->empty() || starts->back() != out_.size()))
        starts->push_back(out_.size());
      // A list ends before anything that is not one of its items.
      if (IsListItem(previous) && !SameList(previous, type) && !EndsWithBlank(prefix))
        Blank(prefix);
      // The blank line above is skipped if the output already ends in one, as it does when the
      // last list item closed with a nested paragraph.
      Block(*block, prefix, true, loose_indent);
      previous = type;
    }
  }

  // A collapsible section (a toggle, or a toggle heading with its `lead`): the summary, then
  // the children.
  void Details(const json::object& block, std::string_view type, const std::string& prefix,
               std::string_view lead, const std::string& color, const json::array* kids) {
    Line(prefix, "<details>");
    out_ += prefix;
    out_ += "<summary>";
    out_ += lead;
    OneLine(RichText(block, type), false);
    out_ += color;
    out_ += "</summary>\n";
    // The blank line ends the raw HTML, so that the children after it are read as Markdown again.
    Blank(prefix);
    if (kids != nullptr) Blocks(*kids, prefix, false);
    // A list as the last child has not closed itself with a blank line, so the end tag is set
    // apart from it here.
    if (kids != nullptr && IsListItem(LastType(*kids))) Blank(prefix);
    Line(prefix, "</details>");
    Blank(prefix);
  }

  void Block(const json::object& block, const std::string& prefix, bool children,
             bool loose_indent) {
    const std::string_view type = BlockType(block);
    const json::array* kids = children ? Children(block, type) : nullptr;
    // An empty array becomes null, so the code below needs one test for "no children"; the list
    // branch relies on it when it takes the first child.
    if (kids != nullptr && kids->empty()) kids = nullptr;
    const std::string color = ColorAttribute(block, type);
    if (type == "paragraph") {
      // TextLines adds nothing for empty text, so an unchanged length is what marks the paragraph
      // as empty.
      const std::size_t start = out_.size();
      TextLines(prefix, "", RichText(block, type), prefix, false, color);
      if (out_.size() == start) {
        out_.push_back('\n');  // an empty paragraph is one bare newline
      } else {
        Blank(prefix);
      }
      Nested(kids, prefix, loose_indent);
    } else if (type == "heading_1" || type == "heading_2" || type == "heading_3") {
      const std::string_view lead = type == "heading_1"   ? "# "
                                    : type == "heading_2" ? "## "
                                                          : "### ";
      if (Toggleable(block, type)) {
        // A toggle heading: a collapsible section whose summary is the heading.
        Details(block, type, prefix, lead, color, kids);
        return;
      }
      out_ += prefix;
      out_ += lead;
      // Marks where the text begins, so the signs of the heading's own lead are not counted as
      // part of a closing run.
      const std::size_t text_at = out_.size();
      OneLine(RichText(block, type), false);
      // Number signs closing a heading line are read as its closing sequence.
      std::size_t run = out_.size();
      while (run > text_at && out_[run - 1] == '#') --run;
      // A closing run counts only after a space or when it is the whole text: "C #" becomes "C
      // \#", while "C#" stays. This has to happen before the colour is added, while the text is
      // still the end of the output.
      if (run < out_.size() && (run == text_at || out_[run - 1] == ' ')) out_.insert(run, 1, '\\');
      out_ += color;
      out_.push_back('\n');
      Blank(prefix);
      Nested(kids, prefix, loose_indent);
    } else if (IsListItem(type)) {
      const std::string_view lead = type == "numbered_list_item" ? "1. "
                                    : type != "to_do"            ? "- "
                                    : Checked(block)             ? "- [x] "
                                                                 : "- [ ] ";
      // Nested lines must line up with the item's content: three columns after "1. ", two after "-
      // ". The box of a to-do belongs to the content, so it adds nothing. Numbered items all say
      // "1." because Markdown counts on from the first.
      const std::string inner = prefix + (type == "numbered_list_item" ? "   " : "  ");
      TextLines(prefix, lead, RichText(block, type), inner, true, color);
      if (kids != nullptr) {
        const json::object* first = kids->front().if_object();
        // Without the blank line a child paragraph would run on as more of the item's own text. A
        // nested list needs none, since its marker opens it.
        if (first == nullptr || !IsListItem(BlockType(*first))) Blank(inner);
        Blocks(*kids, inner, false);
      }
    } else if (type == "quote") {
      TextLines(prefix, "> ", RichText(block, type), prefix + "> ", true, color);
      Inside(kids, prefix + "> ");
      Blank(prefix);
    } else if (type == "callout") {
      Callout(block, prefix, kids);
    } else if (type == "toggle") {
      Details(block, type, prefix, "", color, kids);
    } else if (type == "code") {
      Code(block, prefix);
      Nested(kids, prefix, loose_indent);
    } else if (type == "divider") {
      Line(prefix, "---");
      Blank(prefix);
    } else if (type == "equation") {
      if (Member(block, "equation") == nullptr) return;
      Line(prefix, "$$");
      Line(prefix, NestedString(block, "equation", "expression"));
      Line(prefix, "$$");
      Blank(prefix);
    } else if (type == "table") {
      Table(block, prefix, kids);
    } else if (type == "bookmark" || type == "embed" || type == "link_preview") {
      if (Member(block, type) == nullptr) return;
      const std::string_view url = NestedString(block, type, "url");
      std::string label = Caption(block, type);
      // The link needs some visible text: an embed without a caption shows "embed", a bookmark or
      // preview its own address.
      if (label.empty()) label = type == "embed" ? std::string("embed") : std::string(url);
      // The block's type rides on the link's line; a link preview cannot be made again.
      Link(prefix, "", label, url,
           type == "link_preview" ? std::string() : " {type=\"" + std::string(type) + "\"}");
    } else if (type == "image" || type == "video" || type == "file" || type == "pdf" ||
               type == "audio") {
      const std::string_view url = MediaUrl(block, type);
      if (url.empty()) return;
      std::string label = Caption(block, type);
      // The label falls back from caption to file name to block type, so an uncaptioned video
      // shows as "video". An image keeps an empty label, which is a valid alternative text.
      if (label.empty() && type == "file") label = std::string(NestedString(block, type, "name"));
      if (label.empty() && type != "image") label = std::string(type);
      if (const std::string around = CaptionLink(block, type); type == "image" && !around.empty()) {
        // A caption linked as a whole: the image stands in that link, as a badge does.
        out_ += prefix;
        out_ += "[![";
        out_ += label;
        out_ += "](";
        out_ += url;
        out_ += ")](";
        out_ += around;
        out_ += ")\n";
        Blank(prefix);
        return;
      }
      Link(prefix, type == "image" ? "!" : "", label, url,
           type == "image" ? std::string() : " {type=\"" + std::string(type) + "\"}");
    } else if (type == "child_page" || type == "child_database") {
      const json::value* id = block.if_contains("id");
      std::string title(NestedString(block, type, "title"));
      if (title.empty()) title = type == "child_page" ? "Untitled page" : "Untitled database";
      Link(prefix, "", title, id != nullptr && id->is_string() ? NotionUrl(id->get_string()) : "");
    } else if (type == "link_to_page") {
      const json::object* member = Member(block, type);
      if (member == nullptr) return;
      std::string_view id = NestedString(block, type, "page_id");
      // A page id wins; the database id is looked at only when there is none, and with neither the
      // block writes nothing.
      if (id.empty()) id = NestedString(block, type, "database_id");
      if (!id.empty()) Link(prefix, "", "link to page", NotionUrl(id));
    } else if (type == "table_of_contents") {
      Line(prefix, "[TOC]");
      Blank(prefix);
    } else if (type == "column_list" || type == "column" || type == "synced_block") {
      // Containers: only their children are written, where the container stands.
      if (kids != nullptr) Blocks(*kids, prefix, loose_indent);
    } else {
      // Types not named above still show whatever text they carry, as a plain paragraph. Those
      // without text add no blank line either, but their children are still written.
      const std::size_t start = out_.size();
      TextLines(prefix, "", RichText(block, type), prefix);
      if (out_.size() != start) Blank(prefix);
      Nested(kids, prefix, loose_indent);
    }
  }

 private:
  static std::string_view LastType(const json::array& blocks) {
    // Searches from the end past elements that are not objects, as Blocks skips those too and the
    // last object is what it wrote last.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
      if (const json::object* b = it->if_object()) return BlockType(*b);
    }
    return {};
  }

  // Rich text where a line cannot break (headings, summaries, cells): breaks become <br>.
  void OneLine(const json::value* rich, bool in_cell) {
    // Rendered into a string of its own first, so the replacement touches the breaks of this text
    // and not what was already in the output.
    std::string text;
    AppendRichTextMarkdownIn(text, rich, in_cell);
    for (char c : text) {
      if (c == '\n') {
        out_ += "<br>";
      } else {
        out_.push_back(c);
      }
    }
  }

  bool EndsWithBlank(const std::string& prefix) const {
    // The leading newline makes sure that the whole line is blank: for the prefix "> " the output
    // must end in "\n>\n", so a line of text that merely ends in ">" does not match.
    const std::string blank = "\n" + RightTrimmed(prefix) + "\n";
    return out_.size() >= blank.size() &&
           out_.compare(out_.size() - blank.size(), blank.size(), blank) == 0;
  }

  void Line(const std::string& prefix, std::string_view text) {
    out_ += prefix;
    out_ += text;
    out_.push_back('\n');
  }

  // Inside a quote the line keeps its ">", so the quote goes on; under plain indentation it is
  // truly empty, without trailing spaces.
  void Blank(const std::string& prefix) {
    out_ += RightTrimmed(prefix);
    out_.push_back('\n');
  }

  // Rich text as lines: `lead` before the first, `inner` before each line after a break.
  // Nothing at all for empty text unless `always` (a list item still shows its marker).
  void TextLines(const std::string& prefix, std::string_view lead, const json::value* rich,
                 const std::string& inner, bool always = false, std::string_view suffix = {}) {
    std::string text;
    AppendRichTextMarkdownIn(text, rich, false);
    if (text.empty() && !always) return;
    out_ += prefix;
    out_ += lead;
    std::size_t start = 0;
    // The text "a\nb" with lead "- " and an inner prefix of two spaces comes out as "- a\" and "
    // b". The start-of-line escape runs again after a break, since the rest then opens a source
    // line of its own. On the last round `nl` is npos, and substr cuts the oversized count to what
    // remains.
    for (;;) {
      const std::size_t nl = text.find('\n', start);
      AppendLineStart(out_, std::string_view(text).substr(start, nl - start));
      if (nl == std::string::npos) break;
      out_ += "\\\n";  // a line break inside the text: a hard break
      out_ += inner;
      start = nl + 1;
    }
    out_ += suffix;
    out_.push_back('\n');
  }

  // Children Markdown cannot nest under this block: shown indented, read back as siblings.
  void Nested(const json::array* kids, const std::string& prefix, bool loose_indent) {
    if (kids == nullptr) return;
    // The first level adds two spaces and passes `loose_indent` on as true, so deeper levels keep
    // the same prefix. Adding two more at the next level would make four, which Markdown reads as
    // code.
    Blocks(*kids, loose_indent ? prefix : prefix + "  ", true);
  }

  // Children inside a `>` block, after a line holding only the marker.
  void Inside(const json::array* kids, const std::string& prefix) {
    if (kids == nullptr) return;
    // Separates the children from the text above; a child paragraph would otherwise be joined to
    // it.
    Blank(prefix);
    Blocks(*kids, prefix, false);
    // The last child's blank line already closes it; drop a doubled marker line.
  }

  void Callout(const json::object& block, const std::string& prefix, const json::array* kids) {
    const std::string_view emoji = CalloutEmoji(block);
    std::string_view kind = "NOTE";
    // Three cases follow. An icon from the table selects its alert and is not repeated in the
    // text. Any other emoji keeps NOTE and is written before the text. No emoji, or a picture,
    // gives NOTE with nothing in the text.
    bool shown = !emoji.empty();
    for (const Alert& alert : kAlerts) {
      if (WithoutVariation(alert.emoji) == WithoutVariation(emoji)) {
        kind = alert.kind;
        shown = false;
      }
    }
    out_ += prefix;
    out_ += "> [!";
    out_ += kind;
    out_ += "]";
    // An icon that is a picture rides on the marker line with the colour.
    std::string attributes;
    const json::object* callout = Member(block, "callout");
    if (const json::object* icon = callout != nullptr ? Member(*callout, "icon") : nullptr) {
      for (std::string_view source : {"external", "file"}) {
        if (Member(*icon, source) == nullptr) continue;
        attributes += " icon=\"" + std::string(NestedString(*icon, source, "url")) + "\"";
        if (source == "file") attributes += " icon-source=\"file\"";
      }
    }
    const std::string color = ColorAttribute(block, "callout");
    // Takes the bare attribute out of ColorAttribute's result: ` {color="blue"}` has 15
    // characters, and the 12 from position 2 are `color="blue"`. Attributes are gathered with a
    // space in front, and the first of these is dropped when the braces go on.
    if (!color.empty()) attributes += " " + color.substr(2, color.size() - 3);
    if (!attributes.empty()) out_ += " {" + attributes.substr(1) + "}";
    out_ += "\n";
    std::string lead = "> ";
    if (shown) {
      lead += emoji;
      lead.push_back(' ');
    }
    // `shown` doubles as the `always` flag: an emoji is written even if the callout has no text,
    // while an empty callout without one ends at its marker line.
    TextLines(prefix, lead, RichText(block, "callout"), prefix + "> ", shown);
    Inside(kids, prefix + "> ");
    Blank(prefix);
  }

  void Code(const json::object& block, const std::string& prefix) {
    std::string_view language = NestedString(block, "code", "language");
    if (language == "plain text") language = {};
    // Taken as plain text, because Markdown escapes inside a fence would show up literally.
    const std::string code = PlainText(RichText(block, "code"));
    std::size_t longest = 0, run = 0;
    for (char c : code) {
      run = c == '`' ? run + 1 : 0;
      if (run > longest) longest = run;
    }
    // The fence must be longer than any run of backticks in the code, or that run could close it
    // early. A longest run of three gives a fence of four; runs of one or two leave the usual
    // three.
    const std::string fence(longest >= 3 ? longest + 1 : 3, '`');
    out_ += prefix;
    out_ += fence;
    out_ += language;
    // A caption rides on the fence's info string, after the language.
    std::string caption = Caption(block, "code");
    if (!caption.empty()) {
      // The first word of the info string is read as the language, so a placeholder has to stand
      // before the title.
      if (language.empty()) out_ += "text";
      out_ += " title=\"";
      // A double quote would end the title early, so it is written as a single one.
      for (char c : caption) out_.push_back(c == '"' ? '\'' : c);
      out_.push_back('"');
    }
    out_.push_back('\n');
    std::size_t start = 0;
    // Runs at least once, so empty code still gives one empty line between the fences, and a
    // trailing newline in the code is kept as a last empty line.
    for (;;) {
      const std::size_t nl = code.find('\n', start);
      Line(prefix, std::string_view(code).substr(start, nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    Line(prefix, fence);
    Blank(prefix);
  }

  std::string Caption(const json::object& block, std::string_view type) {
    const json::object* member = Member(block, type);
    if (member == nullptr) return {};
    // Formatting is dropped, as the result serves as a link label or a title. Brackets and
    // backslashes are escaped, and a line break becomes a space to keep the label on one line.
    const std::string plain = PlainText(member->if_contains("caption"));
    std::string escaped;
    for (char c : plain) {
      if (c == '[' || c == ']' || c == '\\') escaped.push_back('\\');
      escaped.push_back(c == '\n' ? ' ' : c);
    }
    return escaped;
  }

  // The one link every item of the caption carries; empty when there is none or several.
  static std::string CaptionLink(const json::object& block, std::string_view type) {
    const json::object* member = Member(block, type);
    const json::value* caption = member != nullptr ? member->if_contains("caption") : nullptr;
    if (caption == nullptr || !caption->is_array() || caption->get_array().empty()) return {};
    std::string link;
    for (const json::value& element : caption->get_array()) {
      const json::object* item = element.if_object();
      if (item == nullptr) return {};
      std::string_view url;
      // A string `href` is preferred; the written `text.link.url` is used when there is none.
      if (const json::value* href = item->if_contains("href"); href && href->is_string()) {
        url = href->get_string();
      } else if (const json::object* text = Member(*item, "text")) {
        if (Member(*text, "link") != nullptr) url = NestedString(*text, "link", "url");
      }
      // One item without a link, or with another target, settles the answer as empty. Two items
      // that both lead to the same address give that address.
      if (url.empty() || (!link.empty() && link != url)) return {};
      link = std::string(url);
    }
    return link;
  }

  // `attributes` must bring its own leading space, since nothing is put between it and the closing
  // bracket.
  void Link(const std::string& prefix, std::string_view bang, std::string_view label,
            std::string_view url, std::string_view attributes = {}) {
    out_ += prefix;
    out_ += bang;
    out_.push_back('[');
    out_ += label;
    out_ += "](";
    out_ += url;
    out_ += ")";
    out_ += attributes;
    out_ += "\n";
    Blank(prefix);
  }

  void Table(const json::object& block, const std::string& prefix, const json::array* rows) {
    const json::object* table = Member(block, "table");
    if (table == nullptr) return;
    std::size_t width = 0;
    if (const json::value* w = table->if_contains("table_width"); w != nullptr && w->is_int64()) {
      // A negative width counts as zero. The rows below can only widen the table, so a row with
      // more cells than declared loses none of them.
      width = static_cast<std::size_t>(std::max<std::int64_t>(0, w->get_int64()));
    }
    // Rows are also looked up here because `rows` is null when Block was told to leave children
    // out: a table still shows the rows written in its own member.
    if (rows == nullptr) {
      const json::value* written = table->if_contains("children");
      rows = written != nullptr ? written->if_array() : nullptr;
    }
    std::vector<const json::array*> cells;
    if (rows != nullptr) {
      for (const json::value& row : *rows) {
        const json::object* r = row.if_object();
        const json::object* member = r != nullptr ? Member(*r, "table_row") : nullptr;
        const json::value* c = member != nullptr ? member->if_contains("cells") : nullptr;
        if (c == nullptr || !c->is_array()) continue;
        cells.push_back(&c->get_array());
        width = std::max(width, c->get_array().size());
      }
    }
    if (width == 0) return;
    const json::value* header = table->if_contains("has_column_header");
    const bool has_header = header != nullptr && header->is_bool() && header->get_bool();
    // Index of the first body row: the header, if there is one, uses up row 0, so three rows give
    // one above the rule and two below.
    std::size_t next = 0;
    if (has_header && !cells.empty()) {
      Row(prefix, cells[next++], width);
    } else {
      Row(prefix, nullptr, width);  // an empty header row: the table has none
    }
    out_ += prefix;
    for (std::size_t i = 0; i < width; ++i) out_ += "| --- ";
    out_ += "|\n";
    for (; next < cells.size(); ++next) Row(prefix, cells[next], width);
    Blank(prefix);
  }

  void Row(const std::string& prefix, const json::array* cells, std::size_t width) {
    out_ += prefix;
    out_.push_back('|');
    for (std::size_t i = 0; i < width; ++i) {
      out_.push_back(' ');
      // A row shorter than the table is filled up with empty cells: one cell "a" at width 2 gives
      // "| a |  |".
      if (cells != nullptr && i < cells->size()) {
        OneLine(&(*cells)[i], true);
      }
      out_ += " |";
    }
    out_.push_back('\n');
  }

  // Not owned: the string must outlive the Writer, and what it held before is kept in front.
  std::string& out_;
};

// Two spaces per level, so 3 gives six; zero and negative values give no prefix.
std::string IndentPrefix(int indent) {
  return indent > 0 ? std::string(static_cast<std::size_t>(indent) * 2, ' ') : std::string();
}

}  // namespace

// The output is appended to, not cleared.
void RenderMarkdown(std::string& out, const json::array& blocks) {
  Writer(out).Blocks(blocks, "", false);
}

// The offsets count from the beginning of `out`, including text that was there before the call.
// `starts` is not cleared either.
void RenderMarkdown(std::string& out, const json::array& blocks, std::vector<std::size_t>& starts) {
  Writer(out).Blocks(blocks, "", false, &starts);
}

// Writes the block with its children, beginning at the given depth.
void RenderBlockMarkdown(std::string& out, const json::object& block, int indent) {
  Writer(out).Block(block, IndentPrefix(indent), true, false);
}

// Leaves the children out: a toggle gives only its frame and summary, and a column or synced block
// gives nothing at all.
void RenderBlockMarkdownToBuffer(std::string& buf, const json::object& block, int indent) {
  Writer(buf).Block(block, IndentPrefix(indent), false, false);
}

}  // namespace quillet::content
