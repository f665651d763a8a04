#include "content/markdown_to_blocks.h"


#include <algorithm>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/code_language.h"
#include "content/md4c_api.h"
#include "content/inline_runs.h"
#include "util/text.h"
#include "util/utf8.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// Raw HTML is not switched off here, because toggles and comments reach LeaveHtml through it.
constexpr unsigned kDialect = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS |
                              MD_FLAG_LATEXMATHSPANS | MD_FLAG_PERMISSIVEAUTOLINKS;

// GitHub alert kinds and the callout icon each stands for.
struct Alert {
  // Upper case, since LeaveQuote raises the quote's text to upper case before comparing.
  std::string_view marker;
  std::string_view emoji;
};
constexpr Alert kAlerts[] = {
    {"[!NOTE]", "ℹ️"},    {"[!TIP]", "💡"},        {"[!IMPORTANT]", "❗"},
    {"[!WARNING]", "⚠️"}, {"[!CAUTION]", "🛑"},
};

std::string Attribute(const MD_ATTRIBUTE& attr) {
  std::string out;
  if (attr.text == nullptr) return out;
  // Without offsets the attribute is taken as one plain piece.
  if (attr.substr_offsets == nullptr) return std::string(attr.text, attr.size);
  // The offsets have one entry more than there are pieces, and the last equals the size; it ends
  // the loop and bounds the final piece. "a&amp;b" has offsets 0, 1, 6, 7 and becomes "a&b".
  for (int i = 0; attr.substr_offsets[i] < attr.size; ++i) {
    const std::string_view piece(attr.text + attr.substr_offsets[i],
                                 attr.substr_offsets[i + 1] - attr.substr_offsets[i]);
    if (attr.substr_types[i] == MD_TEXT_ENTITY) {
      out += DecodeEntity(piece);
    } else if (attr.substr_types[i] == MD_TEXT_NULLCHAR) {
      out += "\uFFFD";
    } else {
      out += piece;
    }
  }
  return out;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && util::ToLower(s.substr(0, prefix.size())) == prefix;
}

// The text between `open` and `close` in `s` (case-insensitive tags), and where it ends.
std::string_view Between(std::string_view s, std::string_view open, std::string_view close,
                         std::size_t& end) {
  // Positions found in the lowered copy are applied to `s`, which is right only while lowering
  // keeps each byte in its place.
  const std::string lower = util::ToLower(s);
  const std::size_t a = lower.find(open);
  if (a == std::string::npos) return {};
  // `open` comes without its ">", so a tag with attributes matches as well: <summary
  // class="x">Title</summary> gives "Title".
  const std::size_t start = lower.find('>', a);
  if (start == std::string::npos) return {};
  const std::size_t b = lower.find(close, start);
  if (b == std::string::npos) return {};
  // Set on success alone; the caller starts with 0 and can tell an absent element from an empty
  // one.
  end = b + close.size();
  return s.substr(start + 1, b - start - 1);
}

// Variation selectors, the zero-width joiner, the keycap mark and tag characters count too, so a
// sequence of several code points is accepted as one icon. Digits do not, so a keycap such as
// "1️⃣" is not recognised.
bool IsEmojiPart(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) ||
         (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) ||
         (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0x25A0 && c <= 0x25FF) || c == 0x2139 ||
         c == 0x203C || c == 0x2049 || c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299 ||
         c == 0xFE0F || c == 0x200D || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F);
}

// The length of a leading emoji followed by a space: a callout's icon as its text shows it.
std::size_t LeadingEmoji(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] != ' ') {
    const util::Rune r = util::DecodeRune(text, i);
    if (!r.valid || !IsEmojiPart(r.code)) return 0;
    i += r.size;
  }
  // Zero when the text starts with a space, ends before one, or the emoji takes more than 32
  // bytes. "💡 Tip" gives 4, the emoji's length in bytes.
  return i < text.size() && i > 0 && i <= 32 ? i : 0;
}

bool IsBreakTag(std::string_view tag) {
  const std::string lower = util::ToLower(tag);
  return lower == "<br>" || lower == "<br/>" || lower == "<br />";
}

bool OnlyLineBreaks(std::string_view html) {
  html = util::TrimSpace(html);
  if (html.empty()) return false;
  while (!html.empty()) {
    const std::size_t end = html.find('>');
    if (end == std::string_view::npos || !IsBreakTag(html.substr(0, end + 1))) return false;
    html = util::TrimSpace(html.substr(end + 1));
  }
  return true;
}

// Each level is another parser run on the call stack. A <details> met at depth 8 is kept as a
// paragraph of its raw HTML.
constexpr int kMaxHtmlNesting = 8;
constexpr std::size_t kMaxNesting = 32;

// The kinds of frame on the converter's stack. Dividers, table heads and table bodies get no
// frame.
enum class Kind {
  kDoc,
  kQuote,
  kList,
  kItem,
  kPara,
  kHeading,
  kCode,
  kHtml,
  kTable,
  kRow,
  kCell,
  kOther
};

struct Frame {
  // The arrays take the document's arena: assigning one later would keep the default
  // allocator and copy every block moved into it.
  // Only the frames that collect blocks take the arena (each copy of it counts a reference).
  Frame(Kind k, const json::storage_ptr& sp)
      : kind(k),
        blocks(k == Kind::kDoc || k == Kind::kQuote || k == Kind::kItem ? sp : json::storage_ptr()),
        cells(k == Kind::kRow ? sp : json::storage_ptr()),
        rows(k == Kind::kTable ? sp : json::storage_ptr()) {}

  // Decides which of the fields below have a meaning; one struct serves all kinds.
  Kind kind = Kind::kOther;
  json::array blocks;              // children (document, quote, item)
  std::vector<json::object> open;  // <details> toggles not yet closed in this container
  InlineRuns runs;                 // text (paragraph, heading, cell; a tight item)
  InlineRuns text;                 // a container's own text: its first paragraph
  // Set once a first paragraph has become `text`. It stops a second paragraph from taking that
  // place and tells LeaveItem whether to read `text` or `runs`.
  bool has_text = false;
  bool ordered = false, task = false, checked = false;
  unsigned level = 0, columns = 0;
  std::string raw;  // code or HTML as written; the code's language
  std::string language;
  std::string caption;  // a code block's, from the fence's title="…"
  json::array cells;    // a row's cells
  json::array rows;     // a table's rows
};

class Converter {
 public:
  Converter(MarkdownOptions options, json::storage_ptr sp, int depth = 0)
      : options_(options), sp_(std::move(sp)), depth_(depth) {
    frames_.reserve(16);
    // The document frame is pushed before parsing starts, so a container exists for the first
    // block; EnterBlock therefore adds nothing for MD_BLOCK_DOC.
    Push(NewFrame(Kind::kDoc));
  }

  json::array Convert(std::string_view content) {
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = flags_;
    parser.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) {
      return static_cast<Converter*>(u)->EnterBlock(t, d);
    };
    parser.leave_block = [](MD_BLOCKTYPE t, void* d, void* u) {
      return static_cast<Converter*>(u)->LeaveBlock(t, d);
    };
    parser.enter_span = [](MD_SPANTYPE t, void* d, void* u) {
      return static_cast<Converter*>(u)->EnterSpan(t, d);
    };
    parser.leave_span = [](MD_SPANTYPE t, void* d, void* u) {
      return static_cast<Converter*>(u)->LeaveSpan(t, d);
    };
    parser.text = [](MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n, void* u) {
      return static_cast<Converter*>(u)->Text(t, std::string_view(s, n));
    };
    // md4c 0.4.8 can read the byte after the text it is given (a link destination cut at the
    // very end) and then report text past the end: it gets a NUL-terminated copy, and text
    // outside that copy is dropped.
    const MdParseFn parse = LoadMdParse();
    const std::string source(content);
    begin_ = source.data();
    end_ = source.data() + source.size();
    parse(source.data(), static_cast<MD_SIZE>(source.size()), &parser, this);
    begin_ = end_ = nullptr;
    FlushOverflow();
    while (frames_.size() > 1) Pop();  // only on a parser abort
    Frame& doc = frames_.back();
    CloseToggles(doc);
    return std::move(doc.blocks);
  }

 private:
  Frame NewFrame(Kind kind) { return Frame(kind, sp_); }

  json::object Block(std::string_view type, json::object member) {
    json::object block(sp_);
    block.reserve(3);
    block.emplace("object", "block");
    block.emplace("type", type);
    // The content sits under a key named after the type:
    // {"object":"block","type":"divider","divider":{}}.
    block.emplace(type, std::move(member));
    return block;
  }

  json::object TextBlock(std::string_view type, InlineRuns& runs) {
    runs.Trim();
    std::uint8_t color = 0;
    for (const auto& [name, value] : runs.TakeAttributes({"color"})) {
      if (name == "color") color = ColorIndex(value);
    }
    json::object member(sp_);
    member.reserve(3);
    member.emplace("rich_text", runs.ToRichText(sp_, options_.mention_names));
    if (color != 0) member.emplace("color", kColors[color]);
    return Block(type, std::move(member));
  }

  static void AddChildren(json::object& block, json::array children) {
    // A block without nested blocks gets no `children` key at all.
    if (children.empty()) return;
    const std::string_view type = block.at("type").get_string();
    block.at(type).get_object().emplace("children", std::move(children));
  }

  // The container the next finished block belongs to (lists are not containers). Past
  // kMaxNesting levels blocks stay at that level: their text is kept, their nesting is not,
  // so that no input can make the tree deeper than the code that walks it can follow.
  Frame& Container() {
    // The document frame keeps the list from being empty, so `level - 1` cannot wrap. With 40
    // containers open the level is 32 and the block goes to containers_[31].
    const std::size_t level = std::min(containers_.size(), kMaxNesting);
    return frames_[containers_[level - 1]];
  }

  void Emit(json::object block) { EmitInto(Container(), std::move(block)); }

  // Into the innermost open toggle of `c`, else among its blocks.
  void EmitInto(Frame& c, json::object block) {
    if (c.open.empty()) {
      c.blocks.emplace_back(std::move(block));
      return;
    }
    json::object& open = c.open.back();
    json::object& member = open.at(open.at("type").get_string()).get_object();
    if (json::value* kids = member.if_contains("children")) {
      kids->get_array().emplace_back(std::move(block));
      return;
    }
    json::array kids(sp_);
    kids.emplace_back(std::move(block));
    member.emplace("children", std::move(kids));
  }

  void CloseToggle(Frame& c) {
    // Taken off the stack before it is emitted, so that it lands in the next outer toggle or in
    // the container's blocks; otherwise it would be put inside itself. `c.open` must not be empty.
    json::object toggle = std::move(c.open.back());
    c.open.pop_back();
    EmitInto(c, std::move(toggle));
  }

  void CloseToggles(Frame& c) {
    while (!c.open.empty()) CloseToggle(c);
  }

  Frame& Top() { return frames_.back(); }

  static bool IsContainer(Kind k) {
    return k == Kind::kDoc || k == Kind::kQuote || k == Kind::kItem;
  }

  void Push(Frame f) {
    // The size before the push is the index the new frame will have. Pushing may move the frames,
    // so references from Top or Container do not outlast it.
    if (IsContainer(f.kind)) containers_.push_back(frames_.size());
    frames_.push_back(std::move(f));
  }

  Frame Pop() {
    // Looks at the kind while the frame is still on the stack, which keeps `containers_` in step
    // with `frames_`.
    if (IsContainer(frames_.back().kind)) containers_.pop_back();
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    return f;
  }

  // Where inline text goes: the innermost frame that holds text.
  InlineRuns* InlineTarget() {
    Frame& f = Top();
    switch (f.kind) {
      case Kind::kPara:
      case Kind::kHeading:
      case Kind::kCell:
      case Kind::kItem: return &f.runs;
      default: return skipped_ > 0 ? &overflow_ : nullptr;
    }
  }

  static bool Nests(MD_BLOCKTYPE type) {
    return type == MD_BLOCK_QUOTE || type == MD_BLOCK_UL || type == MD_BLOCK_OL ||
           type == MD_BLOCK_LI;
  }

  // Past kMaxNesting levels quotes and lists open no frame at all (md4c reports one per
  // `>`): their text goes to one paragraph at the deepest level kept, flushed whenever such a
  // level opens or closes, so memory stays that of the text.
  bool SkipNesting(MD_BLOCKTYPE type, bool entering) {
    if (!Nests(type)) return false;
    if (entering && skipped_ == 0 && containers_.size() < kMaxNesting) return false;
    if (!entering && skipped_ == 0) return false;
    FlushOverflow();
    skipped_ += entering ? 1 : -1;
    return true;
  }

  void FlushOverflow() {
    if (overflow_.empty()) return;
    Emit(TextBlock("paragraph", overflow_));
    overflow_.clear();
  }

  int EnterBlock(MD_BLOCKTYPE type, void* detail) {
    if (SkipNesting(type, true)) return 0;
    switch (type) {
      case MD_BLOCK_DOC: break;
      case MD_BLOCK_QUOTE: Push(NewFrame(Kind::kQuote)); break;
      case MD_BLOCK_UL:
      case MD_BLOCK_OL: {
        Frame f = NewFrame(Kind::kList);
        f.ordered = type == MD_BLOCK_OL;
        Push(std::move(f));
        break;
      }
      case MD_BLOCK_LI: {
        const auto* li = static_cast<const MD_BLOCK_LI_DETAIL*>(detail);
        Frame f = NewFrame(Kind::kItem);
        f.ordered = Top().ordered;
        f.task = li->is_task != 0;
        f.checked = f.task && (li->task_mark == 'x' || li->task_mark == 'X');
        Push(std::move(f));
        break;
      }
      case MD_BLOCK_HR: Emit(Block("divider", json::object(sp_))); break;
      case MD_BLOCK_H: {
        Frame f = NewFrame(Kind::kHeading);
        f.level = static_cast<const MD_BLOCK_H_DETAIL*>(detail)->level;
        Push(std::move(f));
        break;
      }
      case MD_BLOCK_CODE: {
        const auto* code = static_cast<const MD_BLOCK_CODE_DETAIL*>(detail);
        Frame f = NewFrame(Kind::kCode);
        const std::string info = code->fence_char != 0 ? Attribute(code->info) : "";
        f.language = NormalizeCodeLanguage(info);
        std::size_t end = 0;
        const std::size_t at = info.find("title=\"");
        if (at != std::string::npos && (end = info.find('"', at + 7)) != std::string::npos) {
          f.caption = info.substr(at + 7, end - at - 7);
        }
        Push(std::move(f));
        break;
      }
      case MD_BLOCK_HTML: Push(NewFrame(Kind::kHtml)); break;
      case MD_BLOCK_P: Push(NewFrame(Kind::kPara)); break;
      case MD_BLOCK_TABLE: {
        Frame f = NewFrame(Kind::kTable);
        f.columns = static_cast<const MD_BLOCK_TABLE_DETAIL*>(detail)->col_count;
        Push(std::move(f));
        break;
      }
      case MD_BLOCK_TR: Push(NewFrame(Kind::kRow)); break;
      case MD_BLOCK_TH:
      case MD_BLOCK_TD: Push(NewFrame(Kind::kCell)); break;
      default:  // table head and body: only their rows matter
        break;
    }
    return 0;
  }

  int LeaveBlock(MD_BLOCKTYPE type, void*) {
    if (SkipNesting(type, false)) return 0;
    switch (type) {
      case MD_BLOCK_QUOTE: LeaveQuote(); break;
      case MD_BLOCK_UL:
      case MD_BLOCK_OL: Pop(); break;
      case MD_BLOCK_LI: LeaveItem(); break;
      case MD_BLOCK_H: {
        Frame f = Pop();
        const unsigned level = f.level < 1 ? 1 : (f.level > 3 ? 3 : f.level);
        Emit(TextBlock(level == 1 ? "heading_1" : level == 2 ? "heading_2" : "heading_3", f.runs));
        break;
      }
      case MD_BLOCK_CODE: LeaveCode(); break;
      case MD_BLOCK_HTML: {
        Frame f = Pop();
        LeaveHtml(f.raw);
        break;
      }
      case MD_BLOCK_P: LeaveParagraph(); break;
      case MD_BLOCK_TABLE: LeaveTable(); break;
      case MD_BLOCK_TR: {
        Frame f = Pop();
        if (Top().kind != Kind::kTable) break;
        while (f.cells.size() < Top().columns) f.cells.emplace_back(json::array(sp_));
        json::object member(sp_);
        member.emplace("cells", std::move(f.cells));
        Top().rows.emplace_back(Block("table_row", std::move(member)));
        break;
      }
      case MD_BLOCK_TH:
      case MD_BLOCK_TD: {
        Frame f = Pop();
        f.runs.Trim();
        if (Top().kind == Kind::kRow)
          Top().cells.emplace_back(f.runs.ToRichText(sp_, options_.mention_names));
        break;
      }
      default: break;
    }
    return 0;
  }

  void LeaveParagraph() {
    Frame f = Pop();
    f.runs.Trim();
    const auto& runs = f.runs.runs();
    if (runs.size() == 1 && runs[0].kind == Run::Kind::kDisplayEquation) {
      json::object member(sp_);
      member.emplace("expression", util::TrimSpace(runs[0].text));
      Emit(Block("equation", std::move(member)));
      return;
    }
    if (runs.size() == 1 && runs[0].kind == Run::Kind::kImage) {
      const std::string url = ImageSource(runs[0].link);
      if (!url.empty()) {
        Emit(ImageBlock(url, runs[0].text, runs[0].around));
        return;
      }
    }
    FlattenImages(f.runs);
    if (std::optional<json::object> link_block = LinkBlock(f.runs)) {
      Emit(std::move(*link_block));
      return;
    }
    Frame& c = Container();
    // A container's first paragraph is its own text: the item's, the quote's.
    if ((c.kind == Kind::kItem || c.kind == Kind::kQuote) && !c.has_text && c.blocks.empty() &&
        c.open.empty() && c.runs.empty()) {
      c.text = std::move(f.runs);
      c.has_text = true;
      return;
    }
    Emit(TextBlock("paragraph", f.runs));
  }

  // `[caption](url) {type="bookmark"}`: a bookmark, an embed, or a video, file, PDF or audio
  // linked from the web. The caption is the link's text unless it only repeats what a block
  // without one shows (the address, the type's name).
  std::optional<json::object> LinkBlock(const InlineRuns& runs) {
    const auto& all = runs.runs();
    if (all.empty() || all.back().kind != Run::Kind::kText || all.back().text.back() != '}') {
      return std::nullopt;
    }
    InlineRuns rest = runs;
    const auto attributes = rest.TakeAttributes({"type"});
    if (attributes.size() != 1 || attributes[0].first != "type") return std::nullopt;
    const std::string& type = attributes[0].second;
    static constexpr std::string_view kTypes[] = {"bookmark", "embed", "video",
                                                  "file",     "pdf",   "audio"};
    if (std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes)) {
      return std::nullopt;
    }
    const std::string url = rest.runs().empty() ? std::string() : rest.runs().front().link;
    if (url.empty()) return std::nullopt;
    std::string label;
    for (const Run& run : rest.runs()) {
      if (run.kind != Run::Kind::kText || run.link != url) return std::nullopt;
      label += run.text;
    }
    json::object member(sp_);
    if (type == "bookmark" || type == "embed") {
      member.emplace("url", url);
    } else {
      json::object external(sp_);
      external.emplace("url", url);
      member.emplace("type", "external");
      member.emplace("external", std::move(external));
    }
    if (label != url && label != type) {
      InlineRuns caption;
      caption.Append(label, 0, {});
      member.emplace("caption", caption.ToRichText(sp_));
    }
    return Block(type, std::move(member));
  }

  // An image in a link of its own (a badge) keeps that link on its caption.
  json::object ImageBlock(std::string_view url, std::string_view alt, std::string_view around) {
    json::object external(sp_);
    external.emplace("url", url);
    json::object member(sp_);
    member.emplace("type", "external");
    member.emplace("external", std::move(external));
    if (!alt.empty() || !around.empty()) {
      InlineRuns caption;
      caption.Append(alt.empty() ? around : alt, 0, around);
      member.emplace("caption", caption.ToRichText(sp_, options_.mention_names));
    }
    return Block("image", std::move(member));
  }

  // An image inside running text: its alt text, linked to the link around it (a badge) or
  // else to the image when that can be sent; otherwise the Markdown as written, so nothing is
  // lost.
  void FlattenImages(InlineRuns& runs) const {
    for (Run& run : runs.runs()) {
      if (run.kind != Run::Kind::kImage) continue;
      run.kind = Run::Kind::kText;
      std::string url = Absolute(run.link);
      if (Utf16Units(url) > kMaxLinkUnits) url.clear();
      if (!run.around.empty()) {
        if (run.text.empty()) run.text = run.around;
        run.link = std::move(run.around);
        continue;
      }
      if (url.empty()) {
        run.text = "![" + run.text + "](" + run.link + ")";
      } else if (run.text.empty()) {
        run.text = url;
      }
      run.link = std::move(url);
    }
  }

  void LeaveItem() {
    // The item leaves the stack first, so Emit below reaches the container around it. Its open
    // toggles are then closed on the local frame, before its blocks are handed over.
    Frame f = Pop();
    CloseToggles(f);
    // A loose item has its first paragraph in `text`; a tight one collected its words directly in
    // `runs`.
    InlineRuns& text = f.has_text ? f.text : f.runs;
    json::object block = TextBlock(f.task      ? "to_do"
                                   : f.ordered ? "numbered_list_item"
                                               : "bulleted_list_item",
                                   text);
    if (f.task) block.at("to_do").get_object().emplace("checked", f.checked);
    AddChildren(block, std::move(f.blocks));
    Emit(std::move(block));
  }

  void LeaveQuote() {
    Frame f = Pop();
    CloseToggles(f);
    // "> [!NOTE]" on the first line makes a GitHub alert: a callout.
    const std::string plain = f.text.PlainText();
    for (const Alert& alert : kAlerts) {
      if (plain.size() < alert.marker.size() ||
          util::ToUpper(plain.substr(0, alert.marker.size())) != alert.marker) {
        continue;
      }
      const std::size_t before = f.text.PlainSize();
      f.text.DropPrefix(alert.marker.size());
      const auto attributes = TakeLeadingAttributes(f.text, before - f.text.PlainSize());
      json::object block(sp_);
      if (f.text.empty() && !f.blocks.empty() &&
          f.blocks.front().as_object().at("type").get_string() == "paragraph") {
        // The marker alone on its paragraph: the next paragraph is the callout's text.
        json::object first = std::move(f.blocks.front().as_object());
        f.blocks.erase(f.blocks.begin());
        block = Block("callout", std::move(first.at("paragraph").as_object()));
      } else {
        block = TextBlock("callout", f.text);
      }
      json::object& member = block.at("callout").get_object();
      member.emplace("icon", Icon(alert.emoji));
      ApplyIcon(member);
      for (const auto& [name, value] : attributes) {
        if (name == "color" && ColorIndex(value) != 0) member["color"] = kColors[ColorIndex(value)];
        if (name == "icon" && !AbsoluteLink(value).empty()) {
          json::object external(sp_);
          external.emplace("url", value);
          json::object icon(sp_);
          icon.emplace("type", "external");
          icon.emplace("external", std::move(external));
          member["icon"] = std::move(icon);
        }
      }
      AddChildren(block, std::move(f.blocks));
      Emit(std::move(block));
      return;
    }
    json::object block = TextBlock("quote", f.text);
    AddChildren(block, std::move(f.blocks));
    Emit(std::move(block));
  }

  // `{icon="…" color="…"}` at the very start of the text (after an alert's marker).
  static std::vector<std::pair<std::string, std::string>> TakeLeadingAttributes(
      InlineRuns& runs, std::size_t dropped) {
    std::vector<std::pair<std::string, std::string>> out;
    if (runs.empty()) return out;
    Run& first = runs.runs().front();
    if (first.kind != Run::Kind::kText || first.marks != 0 || first.color != 0 ||
        !first.link.empty() || first.text.empty() || first.text.front() != '{' ||
        runs.escaped_brace == dropped) {
      return out;
    }
    const std::size_t close = first.text.find('}');
    if (close == std::string::npos ||
        !ParseAttributeList(std::string_view(first.text).substr(1, close - 1), out) ||
        !AttributesAllowed(out, {"icon", "icon-source", "color"})) {
      return {};
    }
    runs.DropPrefix(close + 1);
    return out;
  }

  json::object Icon(std::string_view emoji) {
    json::object icon(sp_);
    icon.emplace("type", "emoji");
    icon.emplace("emoji", emoji);
    return icon;
  }

  // A callout whose text starts with an emoji and a space takes that emoji as its icon.
  void ApplyIcon(json::object& member) {
    json::value* rich = member.if_contains("rich_text");
    if (rich == nullptr || rich->get_array().empty()) return;
    json::object& first = rich->get_array().front().get_object();
    json::value* text = first.if_contains("text");
    // Only an item of text without annotations can give the icon; an equation or marked text at
    // the start leaves the icon as it is.
    if (text == nullptr || first.contains("annotations")) return;
    json::string& content = text->get_object().at("content").get_string();
    const std::size_t n = LeadingEmoji(content);
    if (n == 0) return;
    // Copied before `content` changes, because the view points into it. `rest` is a separate
    // string for the same reason.
    member["icon"].get_object()["emoji"] = json::string(content.subview(0, n), sp_);
    std::string rest(util::TrimSpace(content.subview(n)));
    if (rest.empty()) {
      // With nothing left after the emoji, the item is removed so that no empty text item stays at
      // the front.
      rich->get_array().erase(rich->get_array().begin());
    } else {
      content = rest;
    }
  }

  void LeaveCode() {
    Frame f = Pop();
    if (!f.raw.empty() && f.raw.back() == '\n') f.raw.pop_back();
    InlineRuns code;
    code.Append(f.raw, 0, {});
    json::object member(sp_);
    member.reserve(2);
    member.emplace("rich_text",
                   code.empty() ? PlainItem("") : code.ToRichText(sp_, options_.mention_names));
    member.emplace("language", f.language);
    if (!f.caption.empty()) {
      InlineRuns caption;
      caption.Append(f.caption, 0, {});
      member.emplace("caption", caption.ToRichText(sp_, options_.mention_names));
    }
    Emit(Block("code", std::move(member)));
  }

  json::array PlainItem(std::string_view text) {
    Run run;
    run.text.assign(text);
    InlineRuns runs;
    runs.Push(std::move(run));
    return runs.ToRichText(sp_, options_.mention_names);
  }

  void LeaveTable() {
    Frame f = Pop();
    bool header = true;
    // An empty header row is how a table without one is written.
    if (!f.rows.empty()) {
      bool empty = true;
      for (const json::value& cell : f.rows.front().at("table_row").at("cells").as_array()) {
        empty = empty && cell.as_array().empty();
      }
      // A table whose only row is empty keeps it, as dropping it would leave a table with no rows.
      if (empty && f.rows.size() > 1) {
        header = false;
        f.rows.erase(f.rows.begin());
      }
    }
    json::object member(sp_);
    member.emplace("table_width", static_cast<std::int64_t>(f.columns));
    member.emplace("has_column_header", header);
    member.emplace("has_row_header", false);
    member.emplace("children", std::move(f.rows));
    Emit(Block("table", std::move(member)));
  }

  void LeaveHtml(std::string_view raw) {
    const std::string_view html = util::TrimSpace(raw);
    if (util::StartsWith(html, "<!--")) {
      if (!options_.keep_comments) return;
      json::object member(sp_);
      member.emplace("text", html);
      Emit(Block("_marker", std::move(member)));
      return;
    }
    // A toggle's title and a content written inside its HTML are read as Markdown again, a
    // bounded number of times.
    if (StartsWithNoCase(html, "<details") && html.find('>') != std::string_view::npos &&
        depth_ < kMaxHtmlNesting) {
      std::size_t end = 0;
      const std::string_view summary = Between(html, "<summary", "</summary>", end);
      json::object toggle = SummaryBlock(summary);
      std::string_view rest = end > 0 ? html.substr(end) : html.substr(html.find('>') + 1);
      const std::string lower = util::ToLower(rest);
      const std::size_t close = lower.find("</details>");
      const std::string_view inside = util::TrimSpace(rest.substr(0, close));
      if (!inside.empty()) {
        Converter nested(options_, sp_, depth_ + 1);
        AddChildren(toggle, nested.Convert(inside));
      }
      if (close != std::string::npos) {
        Emit(std::move(toggle));
      } else {
        Container().open.push_back(std::move(toggle));
      }
      return;
    }
    if (StartsWithNoCase(html, "</details>")) {
      Frame& c = Container();
      if (!c.open.empty()) CloseToggle(c);
      return;
    }
    // A line of <br> tags only spaces things out (after a one-line summary): nothing to keep.
    if (OnlyLineBreaks(html)) return;
    // A line that starts with one of the dialect's inline tags is a paragraph.
    if ((StartsWithNoCase(html, "<span ") || StartsWithNoCase(html, "<mention-") ||
         StartsWithNoCase(html, "<u>")) &&
        depth_ < kMaxHtmlNesting) {
      Converter nested(options_, sp_, depth_ + 1);
      nested.flags_ |= MD_FLAG_NOHTMLBLOCKS;
      for (json::value& block : nested.Convert(html)) Emit(std::move(block.get_object()));
      return;
    }
    // Other HTML has no block of its own: it is kept as the text it is.
    InlineRuns runs;
    runs.Append(html, 0, {});
    Emit(TextBlock("paragraph", runs));
  }

  // What a nested conversion of inline text takes over from this one.
  MarkdownOptions InlineOptions() const {
    MarkdownOptions inline_options;
    inline_options.base_url = options_.base_url;
    inline_options.dropped = options_.dropped;
    inline_options.keep_long_links = options_.keep_long_links;
    inline_options.mention_names = options_.mention_names;
    return inline_options;
  }

  // A toggle from its summary; a summary that is a heading ("## …") makes a toggle heading.
  // The summary's colour attribute is the block's.
  json::object SummaryBlock(std::string_view summary) {
    Converter nested(InlineOptions(), sp_, depth_ + 1);
    json::array blocks = nested.Convert(summary);
    json::object member(sp_);
    std::string type = "toggle";
    if (!blocks.empty()) {
      json::object& first = blocks.front().get_object();
      const std::string_view first_type = first.at("type").get_string();
      json::object& given = first.at(first_type).get_object();
      if (util::StartsWith(first_type, "heading_")) {
        type = std::string(first_type);
        member.emplace("is_toggleable", true);
      }
      if (json::value* rich = given.if_contains("rich_text"))
        member.emplace("rich_text", std::move(*rich));
      if (json::value* color = given.if_contains("color"))
        member.emplace("color", std::move(*color));
    }
    if (!member.contains("rich_text")) member.emplace("rich_text", json::array(sp_));
    return Block(type, std::move(member));
  }

  json::array MarkdownToRichTextIn(std::string_view text) {
    Converter nested(InlineOptions(), sp_, depth_ + 1);
    json::array blocks = nested.Convert(text);
    if (blocks.empty()) return json::array(sp_);
    json::object& first = blocks.front().get_object();
    json::value& member = first.at(first.at("type").get_string());
    if (json::value* rich = member.get_object().if_contains("rich_text")) {
      return std::move(rich->get_array());
    }
    return json::array(sp_);
  }

  int EnterSpan(MD_SPANTYPE type, void* detail) {
    switch (type) {
      case MD_SPAN_EM: ++italic_; break;
      case MD_SPAN_STRONG: ++bold_; break;
      case MD_SPAN_DEL: ++strike_; break;
      case MD_SPAN_CODE: ++code_; break;
      case MD_SPAN_A:
        links_.push_back(LinkTarget(Attribute(static_cast<MD_SPAN_A_DETAIL*>(detail)->href)));
        break;
      case MD_SPAN_IMG:
        if (image_depth_++ == 0) {
          image_ = Run{};
          image_.kind = Run::Kind::kImage;
          image_.link = Attribute(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src);
          if (!links_.empty()) image_.around = links_.back();
        }
        break;
      case MD_SPAN_LATEXMATH:
      case MD_SPAN_LATEXMATH_DISPLAY:
        math_ = Run{};
        math_.kind = type == MD_SPAN_LATEXMATH ? Run::Kind::kEquation : Run::Kind::kDisplayEquation;
        in_math_ = true;
        break;
      default: break;
    }
    return 0;
  }

  int LeaveSpan(MD_SPANTYPE type, void*) {
    switch (type) {
      case MD_SPAN_EM: --italic_; break;
      case MD_SPAN_STRONG: --bold_; break;
      case MD_SPAN_DEL: --strike_; break;
      case MD_SPAN_CODE: --code_; break;
      case MD_SPAN_A:
        if (!links_.empty()) links_.pop_back();
        break;
      case MD_SPAN_IMG:
        if (--image_depth_ == 0) {
          if (InlineRuns* target = InlineTarget()) target->Push(std::move(image_));
        }
        break;
      case MD_SPAN_LATEXMATH:
      case MD_SPAN_LATEXMATH_DISPLAY:
        in_math_ = false;
        // A formula inside alt text has no item of its own, so its source becomes part of the alt
        // text.
        if (image_depth_ > 0) {
          image_.text += math_.text;
        } else if (InlineRuns* target = InlineTarget()) {
          target->Push(std::move(math_));
        }
        break;
      default: break;
    }
    return 0;
  }

  // A target the service can store: absolute (or made so against the base URL) and short
  // enough. Anything else is counted and left out; the text stays.
  std::string LinkTarget(std::string_view href) {
    std::string url = Absolute(href);
    if (url.empty()) {
      if (!util::TrimSpace(href).empty() && options_.dropped != nullptr)
        ++options_.dropped->relative;
      return url;
    }
    if (!options_.keep_long_links && Utf16Units(url) > kMaxLinkUnits) {
      if (options_.dropped != nullptr) ++options_.dropped->too_long;
      url.clear();
    }
    return url;
  }

  std::string Absolute(std::string_view target) const {
    std::string url = AbsoluteLink(target);
    if (url.empty() && !options_.base_url.empty()) url = ResolveLink(options_.base_url, target);
    return url;
  }

  // An image's source as a URL the service can fetch; empty when it cannot be one.
  std::string ImageSource(std::string_view src) const {
    std::string url = Absolute(src);
    const bool web = util::StartsWith(url, "https://") || util::StartsWith(url, "http://");
    return web && Utf16Units(url) <= kMaxLinkUnits ? url : std::string();
  }

  std::uint8_t Marks() const {
    bool underline = underline_ > 0;
    for (const Span& span : spans_) underline = underline || span.underline;
    return static_cast<std::uint8_t>((bold_ > 0 ? kBold : 0) | (italic_ > 0 ? kItalic : 0) |
                                     (strike_ > 0 ? kStrikethrough : 0) | (code_ > 0 ? kCode : 0) |
                                     (underline ? kUnderline : 0));
  }

  std::uint8_t Color() const {
    for (auto it = spans_.rbegin(); it != spans_.rend(); ++it) {
      if (it->color != 0) return it->color;
    }
    return 0;
  }

  void AddText(std::string_view text) {
    if (in_math_) {
      math_.text.append(text);
    } else if (image_depth_ > 0) {
      image_.text.append(text);
    } else if (in_mention_) {
      mention_.text.append(text);
    } else if (InlineRuns* target = InlineTarget()) {
      target->Append(text, Marks(), links_.empty() ? std::string_view() : links_.back(), Color());
    }
  }

  // The styled spans and mentions of the dialect, written as HTML tags inside text; any
  // other tag is kept as the text it is. Returns false for a tag that is not one of them.
  bool InlineTag(std::string_view tag) {
    const std::string lower = util::ToLower(tag);
    if (lower == "</span>") {
      if (spans_.empty()) return false;  // closes a span kept as text
      spans_.pop_back();
      return true;
    }
    if (lower == "<u>" || lower == "</u>") {
      underline_ = std::max(0, underline_ + (lower == "<u>" ? 1 : -1));
      return true;
    }
    if (util::StartsWith(lower, "</mention-")) {
      if (!in_mention_) return false;
      EndMention();
      return true;
    }
    const bool span = util::StartsWith(lower, "<span ");
    const bool mention = util::StartsWith(lower, "<mention-");
    if (!span && !mention) return false;
    std::string_view inside = tag.substr(1, tag.size() - 2);
    const bool self_closing = !inside.empty() && inside.back() == '/';
    if (self_closing) inside.remove_suffix(1);
    const std::size_t blank = inside.find(' ');
    const std::string_view name = inside.substr(0, blank);
    std::vector<std::pair<std::string, std::string>> attributes;
    if (blank != std::string_view::npos &&
        !ParseAttributeList(inside.substr(blank + 1), attributes)) {
      return false;
    }
    if (span) {
      Span s;
      for (const auto& [key, value] : attributes) {
        if (key == "color") {
          s.color = ColorIndex(value);
          if (s.color == 0 && value != "default") return false;  // kept as written
        } else if (key == "underline") {
          s.underline = value == "true";
        } else {
          return false;  // another span: kept as written
        }
      }
      if (self_closing) return true;
      spans_.push_back(s);
      return true;
    }
    if (in_mention_ || image_depth_ > 0 || in_math_) return false;
    std::string member = MentionMember(util::ToLower(name.substr(8)), attributes);
    if (member.empty()) return false;
    mention_ = Run{};
    mention_.kind = Run::Kind::kMention;
    mention_.mention = std::move(member);
    mention_.marks = Marks();
    mention_.color = Color();
    in_mention_ = true;
    if (self_closing) EndMention();
    return true;
  }

  void EndMention() {
    in_mention_ = false;
    if (InlineRuns* target = InlineTarget()) target->Push(std::move(mention_));
  }

  static std::string Quoted(std::string_view text) {
    return json::serialize(json::value(json::string(text)));
  }

  // "1178006e41a04ffe85f2bdd74354a187" as the service writes IDs; other text as it is.
  static std::string DashedId(std::string_view id) {
    if (id.size() != 32 || id.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
      return std::string(id);
    std::string out(id);
    for (std::size_t at : {20, 16, 12, 8}) out.insert(at, 1, '-');
    return out;
  }

  // The last path segment of a URL, without a query or fragment, and without the title part
  // of a Notion page URL ("Title-1178…").
  static std::string IdFromUrl(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    std::string_view last = url.substr(url.rfind('/') + 1);
    if (last.size() > 32 && last[last.size() - 33] == '-') last = last.substr(last.size() - 32);
    return DashedId(last);
  }

  static std::string MentionMember(std::string_view kind,
                                   const std::vector<std::pair<std::string, std::string>>& attrs) {
    auto get = [&](std::string_view key) {
      for (const auto& [k, v] : attrs) {
        if (k == key) return std::string_view(v);
      }
      return std::string_view();
    };
    const std::string_view url = get("url");
    if (kind == "user" || kind == "page" || kind == "database") {
      const std::string id = IdFromUrl(url);
      if (id.empty()) return {};
      return "{\"" + std::string(kind) + "\":{\"id\":" + Quoted(id) + "}}";
    }
    if (kind == "link-preview") {
      if (AbsoluteLink(url).empty()) return {};
      return "{\"link_preview\":{\"url\":" + Quoted(url) + "}}";
    }
    if (kind == "date") {
      const std::string_view start = get("start");
      if (start.empty()) return {};
      std::string date = "{\"start\":" + Quoted(start);
      if (std::string_view end = get("end"); !end.empty()) date += ",\"end\":" + Quoted(end);
      if (std::string_view zone = get("time-zone"); !zone.empty()) {
        date += ",\"time_zone\":" + Quoted(zone);
      }
      return "{\"date\":" + date + "}}";
    }
    return {};
  }

  bool Inside(std::string_view text) const {
    // Compared as integers, since C++ gives no dependable order to pointers into different
    // buffers. `end - at` is taken only after `at <= end` holds, so it cannot wrap.
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(begin_);
    const auto end = reinterpret_cast<std::uintptr_t>(end_);
    return at >= begin && at <= end && text.size() <= end - at;
  }

  int Text(MD_TEXTTYPE type, std::string_view text) {
    // Short texts may be md4c's own constants ("\n" in code); long ones come from the input.
    if (text.size() > 16 && !Inside(text)) return 0;
    Frame& top = Top();
    if (top.kind == Kind::kCode || top.kind == Kind::kHtml) {
      top.raw.append(text);
      return 0;
    }
    switch (type) {
      case MD_TEXT_NULLCHAR: AddText("\uFFFD"); break;
      case MD_TEXT_BR: AddText(in_math_ ? " " : "\n"); break;
      case MD_TEXT_SOFTBR: AddText(in_math_ ? "\n" : " "); break;
      case MD_TEXT_ENTITY: AddText(DecodeEntity(text)); break;
      case MD_TEXT_HTML: {
        if (IsBreakTag(text)) {
          AddText("\n");
        } else if (!InlineTag(text)) {
          AddText(text);
        }
        break;
      }
      default:
        // "\{" is a brace that opens no attribute list.
        if (!text.empty() && text.front() == '{' && Inside(text) && text.data() > begin_ &&
            text.data()[-1] == '\\') {
          if (InlineRuns* target = InlineTarget(); target != nullptr && !in_mention_) {
            target->escaped_brace = target->PlainSize();
          }
        }
        AddText(text);
        break;
    }
    return 0;
  }

  unsigned flags_ = kDialect;
  MarkdownOptions options_;
  json::storage_ptr sp_;
  int depth_;
  std::vector<Frame> frames_;
  std::vector<std::size_t> containers_;  // where the container frames are in frames_
  int bold_ = 0, italic_ = 0, strike_ = 0, code_ = 0, image_depth_ = 0;
  bool in_math_ = false;
  const char* begin_ = nullptr;  // the text being parsed
  const char* end_ = nullptr;
  std::vector<std::string> links_;
  Run image_, math_;
  struct Span {
    std::uint8_t color = 0;
    bool underline = false;
  };
  std::vector<Span> spans_;  // <span> tags open
  int underline_ = 0;        // <u> tags open
  bool in_mention_ = false;
  Run mention_;
  int skipped_ = 0;      // quote and list levels past kMaxNesting now open
  InlineRuns overflow_;  // their text (a tight item's has no paragraph of its own)
};

}  // namespace

json::array ParseMarkdownToBlocks(std::string_view content, MarkdownOptions options) {
  // Tens of thousands of small objects: one arena for the whole list, released with it,
  // sized from the text (the blocks take a few times its size) so that it rarely grows.
  json::storage_ptr sp = json::make_shared_resource<json::monotonic_resource>(
      std::max<std::size_t>(content.size() * 4, 4096));
  Converter converter(options, sp);
  return converter.Convert(content);
}

json::array MarkdownToRichText(std::string_view inline_markdown) {
  json::storage_ptr sp = json::make_shared_resource<json::monotonic_resource>();
  Converter converter(MarkdownOptions{}, sp);
  json::array blocks = converter.Convert(inline_markdown);
  // The first block that has rich text wins and the rest are ignored; dividers, tables and images
  // are passed over.
  for (json::value& v : blocks) {
    json::object& block = v.get_object();
    json::value& member = block.at(block.at("type").get_string());
    if (json::value* rich = member.get_object().if_contains("rich_text")) {
      return json::array(rich->get_array());  // copied out of the arena
    }
  }
  return json::array();
}

}  // namespace quillet::content
