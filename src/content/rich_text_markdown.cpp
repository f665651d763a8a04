// Rich text as inline Markdown: AppendRichTextMarkdown of render_markdown.h.
#include "content/rich_text_markdown.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "content/inline_runs.h"
#include "content/render_markdown.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// The view points into the JSON. A missing key, another kind of value and a null object all read
// as empty, so callers need only test for empty.
std::string_view StringAt(const json::object* o, std::string_view key) {
  if (o == nullptr) return {};
  const json::value* v = o->if_contains(key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

// Null in gives null out, so lookups can be nested, as in the text, link, url chain of ReadItem,
// with one check at the end.
const json::object* ObjectAt(const json::object* o, std::string_view key) {
  if (o == nullptr) return nullptr;
  const json::value* v = o->if_contains(key);
  return v != nullptr ? v->if_object() : nullptr;
}

// Missing annotations mean no marks, as in items of the written form that leave them out.
bool Flag(const json::object* o, std::string_view key) {
  if (o == nullptr) return false;
  const json::value* v = o->if_contains(key);
  return v != nullptr && v->is_bool() && v->get_bool();
}

// One rich-text item reduced to what Markdown shows.
struct Piece {
  // A view into the JSON, like `color`, so pieces must not outlive the rich-text array. `link` and
  // `mention` are put together from parts and own their text.
  std::string_view text;
  std::string link;
  std::uint8_t marks = 0;
  std::string_view color;  // empty for the default
  bool equation = false;
  std::string mention;  // a mention's opening tag; `text` is its name
  std::string mention_close;
};

// Page addresses carry the id without dashes: "ab-cd" becomes "abcd" at the end of the address.
std::string NotionPageUrl(std::string_view id) {
  std::string url = "https://www.notion.so/";
  for (char c : id) {
    if (c != '-') url.push_back(c);
  }
  return url;
}

// Accepts both forms of an item. Where `type` is missing, the member that is present decides the
// kind.
Piece ReadItem(const json::object& item) {
  Piece p;
  const std::string_view type = StringAt(&item, "type");
  const json::object* annotations = ObjectAt(&item, "annotations");
  p.marks = static_cast<std::uint8_t>(
      (Flag(annotations, "bold") ? kBold : 0) | (Flag(annotations, "italic") ? kItalic : 0) |
      (Flag(annotations, "strikethrough") ? kStrikethrough : 0) |
      (Flag(annotations, "code") ? kCode : 0) | (Flag(annotations, "underline") ? kUnderline : 0));
  p.color = StringAt(annotations, "color");
  // A colour name that has no index is dropped, so no <span> is written for it.
  if (ColorIndex(p.color) == 0) p.color = {};
  if (type == "equation" || (type.empty() && item.contains("equation"))) {
    p.equation = true;
    p.text = StringAt(ObjectAt(&item, "equation"), "expression");
    // Returning here leaves `link` empty even if the item has one, so an equation is never put
    // inside a link and splits a link it stands in.
    if (p.text.empty()) p.text = StringAt(&item, "plain_text");
    return p;
  }
  // `plain_text` wins whenever it is a string, even an empty one; `text.content` serves the
  // written form.
  const json::value* plain = item.if_contains("plain_text");
  p.text = plain != nullptr && plain->is_string() ? std::string_view(plain->get_string())
                                                  : StringAt(ObjectAt(&item, "text"), "content");
  p.link = std::string(StringAt(&item, "href"));
  if (p.link.empty())
    p.link = std::string(StringAt(ObjectAt(ObjectAt(&item, "text"), "link"), "url"));
  // The service's links inside a workspace are paths: "/1178006e41a04ffe85f2bdd74354a187".
  if (!p.link.empty() && p.link[0] == '/') p.link = "https://www.notion.so" + p.link;
  if (type == "mention" || (type.empty() && item.contains("mention"))) {
    const json::object* mention = ObjectAt(&item, "mention");
    std::string_view kind = StringAt(mention, "type");
    // Without a `type`, the first key names the kind: {"user": {…}} reads as a user mention.
    if (kind.empty() && mention != nullptr && !mention->empty()) kind = mention->begin()->key();
    const json::object* body = ObjectAt(mention, kind);
    // Appends to the tag, so the tag's name must be set before the first call. Empty values are
    // left out: a date without an end has no `end` attribute.
    auto attribute = [&](std::string_view name, std::string_view value) {
      if (value.empty()) return;
      p.mention += " " + std::string(name) + "=\"" + std::string(value) + "\"";
    };
    if (kind == "user") {
      p.mention = "<mention-user";
      attribute("url", "user://" + std::string(StringAt(body, "id")));
    } else if (kind == "page" || kind == "database") {
      p.mention = "<mention-" + std::string(kind);
      attribute("url", NotionPageUrl(StringAt(body, "id")));
    } else if (kind == "date") {
      p.mention = "<mention-date";
      attribute("start", StringAt(body, "start"));
      attribute("end", StringAt(body, "end"));
      attribute("time-zone", StringAt(body, "time_zone"));
    } else if (kind == "link_preview") {
      p.mention = "<mention-link-preview";
      attribute("url", StringAt(body, "url"));
    } else {
      return p;  // another kind of mention reads as its text and link
    }
    // The name is cut at the first space: `<mention-date start="…"` gives `<mention-date`, then
    // `</mention-date` and `</mention-date>`. With no attributes there is no space and the whole
    // string is the name.
    p.mention_close = p.mention.substr(0, p.mention.find(' '));
    p.mention_close.insert(1, "/");
    p.mention_close += ">";
    // A mention without text closes itself, so its closing tag must then be empty.
    p.mention += p.text.empty() ? "/>" : ">";
    if (p.text.empty()) p.mention_close.clear();
    // The tag stands for the target, so the mention is not wrapped in a link as well. Kinds
    // returned above keep theirs.
    p.link.clear();
  }
  return p;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Bytes from 0x80 up are parts of UTF-8 characters and count as letters, so an underscore between
// accented or non-Latin letters stays unescaped.
bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsPunct(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// What a character's meaning depends on beyond its neighbours. It is worked out once for the whole
// array, and only `in_link` changes on the way.
struct EscapeContext {
  bool many_dollars = false;  // two or more `$` in the text: each could open an equation
  bool in_link = false;       // inside link text, brackets always matter
  bool in_cell = false;       // inside a table cell, `|` ends the cell
};

// `text` with a backslash before each markup character that would otherwise be read as
// markup. `before`/`after` are the characters around it (a space at the ends).
void AppendEscaped(std::string& out, std::string_view text, const EscapeContext& ctx,
                   std::string_view rest_after) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The start of the text counts as standing after a space, whatever piece came before. At the
    // other end the first byte of `rest_after` is looked at.
    const char prev = i > 0 ? text[i - 1] : ' ';
    const char next =
        i + 1 < text.size() ? text[i + 1] : (rest_after.empty() ? ' ' : rest_after[0]);
    bool escape = false;
    switch (c) {
      // A backslash is doubled where it would act on what follows: before punctuation, a line
      // break or the end of the text, where a delimiter may come next. In "a\b" it stays single.
      case '\\': escape = IsPunct(next) || i + 1 == text.size() || next == '\n'; break;
      case '`': escape = true; break;
      case '*':
      case '~': escape = !(IsSpace(prev) && IsSpace(next)); break;
      case '_':
        // Within a word an underscore is no markup, so "snake_case" stays as it is, while "_x"
        // becomes "\_x". One between two spaces is left alone as well.
        escape = !(IsSpace(prev) && IsSpace(next)) && !(IsAlnum(prev) && IsAlnum(next));
        break;
      case '$': escape = ctx.many_dollars; break;
      case '[':
        // A bracket that is never closed cannot start a link, so it is escaped only if a closing
        // one follows in this text or the next piece.
        escape = ctx.in_link || text.find(']', i) != std::string_view::npos ||
                 rest_after.find(']') != std::string_view::npos;
        break;
      case ']': escape = ctx.in_link; break;
      case '<': escape = IsAlnum(next) || next == '/' || next == '!' || next == '?'; break;
      case '&': {
        std::size_t j = i + 1;
        while (j < text.size() && (IsAlnum(text[j]) || text[j] == '#')) ++j;
        // Only a complete entity counts: "&amp;" gets a backslash, "AT&T" does not, as no
        // semicolon ends the name.
        escape = j > i + 1 && j < text.size() && text[j] == ';';
        break;
      }
      case '|': escape = ctx.in_cell; break;
      case '{': {
        // What reads as an attribute list: {name="…"
        std::size_t j = i + 1;
        while (j < text.size() && ((text[j] >= 'a' && text[j] <= 'z') || text[j] == '-')) ++j;
        // `j` is at most the text's size, so `substr` cannot throw. `{color="red"}` is escaped,
        // `{a, b}` is not.
        escape = j > i + 1 && text.substr(j, 2) == "=\"";
        break;
      }
      default: break;
    }
    if (escape) out.push_back('\\');
    out.push_back(c);
  }
}

void AppendCode(std::string& out, std::string_view code) {
  std::size_t longest = 0, run = 0;
  for (char c : code) {
    run = c == '`' ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  // The fence must be longer than any run of backticks inside, as escapes do not work in code: a`b
  // has a longest run of 1 and is written ``a`b``.
  const std::string fence(longest + 1, '`');
  // A backtick at an edge would merge with the fence. Readers strip one space from each side when
  // both are there, so code with spaces at both ends needs another pair to keep its own.
  const bool pad = !code.empty() && (code.front() == '`' || code.back() == '`' ||
                                     (code.front() == ' ' && code.back() == ' '));
  out += fence;
  if (pad) out.push_back(' ');
  for (char c : code) out.push_back(c == '\n' ? ' ' : c);
  if (pad) out.push_back(' ');
  out += fence;
}

// Declared ahead because AppendPiece, which puts the <span> on the outside, calls it.
void AppendMarked(std::string& out, const Piece& p, const EscapeContext& ctx,
                  std::string_view rest_after);

// Underline and colour as a <span> around the piece, as the service's Markdown writes them.
void AppendPiece(std::string& out, const Piece& p, const EscapeContext& ctx,
                 std::string_view rest_after) {
  const bool underline = (p.marks & kUnderline) != 0;
  if (!underline && p.color.empty()) {
    AppendMarked(out, p, ctx, rest_after);
    return;
  }
  out += "<span";
  if (!p.color.empty()) out += " color=\"" + std::string(p.color) + "\"";
  if (underline) out += " underline=\"true\"";
  out += ">";
  // Nothing is passed as following text, because `</span>` stands between this piece and the next.
  AppendMarked(out, p, ctx, {});
  out += "</span>";
}

void AppendMarked(std::string& out, const Piece& p, const EscapeContext& ctx,
                  std::string_view rest_after) {
  // The expression is written raw, since a backslash in it belongs to the formula. Bold and the
  // like are not written for equations.
  if (p.equation) {
    out.push_back('$');
    out.append(p.text);
    out.push_back('$');
    return;
  }
  // Delimiters must touch the text: white space at the ends stays outside them.
  std::string_view text = p.text;
  std::size_t lead = 0;
  while (lead < text.size() && IsSpace(text[lead])) ++lead;
  std::size_t trail = text.size();
  while (trail > lead && IsSpace(text[trail - 1])) --trail;
  // Covers a mention with no text or only white space. In the first case the tag has already
  // closed itself and `mention_close` is empty.
  if (!p.mention.empty() && lead == trail) {
    out += p.mention;
    out += p.mention_close;
    return;
  }
  // Underline is already written by AppendPiece, so it does not count as a mark here.
  if ((p.marks & ~kUnderline) == 0 && p.mention.empty()) {
    AppendEscaped(out, text, ctx, rest_after);
    return;
  }
  // With only white space there is nothing for delimiters to touch: "** **" would show its
  // asterisks.
  if (lead == trail) {
    AppendEscaped(out, text, ctx, rest_after);
    return;
  }
  out.append(text.substr(0, lead));
  std::string open;
  if (p.marks & kBold) open += "**";
  if (p.marks & kItalic) open += "*";
  if (p.marks & kStrikethrough) open += "~~";
  out += open;
  const std::string_view core = text.substr(lead, trail - lead);
  if (!p.mention.empty()) {
    out += p.mention;
    AppendEscaped(out, core, ctx, {});
    // A mention wins over code: its name is escaped like other text, and no backticks are written.
    out += p.mention_close;
  } else if (p.marks & kCode) {
    AppendCode(out, core);
  } else {
    AppendEscaped(out, core, ctx, {});
  }
  // Reversing by character closes the marks in the opposite order. This works because each
  // delimiter repeats one character: "**~~" becomes "~~**".
  out.append(open.rbegin(), open.rend());
  AppendEscaped(out, text.substr(trail), ctx, rest_after);
}

// Keeps the address within the parentheses of `[text](url)`: a space would end it, and a bare
// parenthesis could close it too early.
std::string EscapeUrl(std::string_view url) {
  std::string out;
  for (char c : url) {
    switch (c) {
      case ' ': out += "%20"; break;
      case '<': out += "%3C"; break;
      case '>': out += "%3E"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

void AppendRichTextMarkdownIn(std::string& out, const json::value* rich_text, bool in_cell) {
  if (rich_text == nullptr || !rich_text->is_array()) return;
  // All items are read before any is written, because the dollar count must cover the whole array
  // and links are joined across pieces.
  std::vector<Piece> pieces;
  pieces.reserve(rich_text->get_array().size());
  EscapeContext ctx;
  ctx.in_cell = in_cell;
  std::size_t dollars = 0;
  for (const json::value& element : rich_text->get_array()) {
    const json::object* item = element.if_object();
    if (item == nullptr) continue;
    pieces.push_back(ReadItem(*item));
    const Piece& p = pieces.back();
    // Code and equations write their dollars unescaped, so they are left out of the count.
    if (!p.equation && !(p.marks & kCode)) {
      for (char c : p.text) dollars += c == '$';
    }
  }
  // "$5" alone stays as it is; "$5 or $6" gets both signs escaped. The two may stand in different
  // items.
  ctx.many_dollars = dollars >= 2;
  for (std::size_t i = 0; i < pieces.size();) {
    if (pieces[i].link.empty()) {
      std::string_view after = i + 1 < pieces.size() ? pieces[i + 1].text : std::string_view();
      AppendPiece(out, pieces[i], ctx, after);
      ++i;
      continue;
    }
    // Consecutive pieces with one target make one link.
    std::size_t j = i;
    while (j < pieces.size() && pieces[j].link == pieces[i].link && !pieces[j].equation) ++j;
    // At least one piece must be taken, or the loop would not move on.
    if (j == i) j = i + 1;
    // A plain link whose text is its address reads best as <address>.
    const std::string& url = pieces[i].link;
    if (j == i + 1 && pieces[i].marks == 0 && pieces[i].text == url &&
        url.find_first_of(" <>") == std::string::npos && url.find("://") != std::string::npos) {
      out.push_back('<');
      out += url;
      out.push_back('>');
      i = j;
      continue;
    }
    EscapeContext link_ctx = ctx;
    link_ctx.in_link = true;
    out.push_back('[');
    // All pieces share one pair of brackets, so a link that is partly bold stays one link with the
    // marks inside its text.
    for (std::size_t k = i; k < j; ++k) AppendPiece(out, pieces[k], link_ctx, {});
    out += "](";
    out += EscapeUrl(pieces[i].link);
    out.push_back(')');
    i = j;
  }
}

void AppendRichTextMarkdown(std::string& out, const json::value* rich_text) {
  // Outside a table `|` has no meaning within a line, so it stays unescaped here.
  AppendRichTextMarkdownIn(out, rich_text, false);
}

}  // namespace quillet::content
