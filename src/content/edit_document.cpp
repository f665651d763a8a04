#include "content/edit_document.h"

#include <optional>
#include <set>
#include <utility>

#include "content/block_copy.h"
#include "content/block_text.h"
#include "content/edit_dialect.h"
#include "content/markdown_fence.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

constexpr std::string_view kHeaderStart = "<!-- quillet page edit · page ";
constexpr std::string_view kMarkerStart = "<!-- keep: ";
constexpr std::string_view kMarkerOpen = "<!-- keep:";
constexpr std::string_view kMarkerId = " · id ";
constexpr std::string_view kCommentEnd = "-->";

// Null means there is no list at all, which FileCanHold tells apart from an empty one; SameShape
// counts both as zero children.
const json::array* ChildrenOf(const json::object& block) {
  const json::value* children = block.if_contains("_children");
  return children != nullptr && children->is_array() ? &children->get_array() : nullptr;
}

bool HasChildrenFlag(const json::object& block) {
  const json::value* flag = block.if_contains("has_children");
  return flag != nullptr && flag->is_bool() && flag->get_bool();
}

// Files the service holds come with links that expire within the hour: such a block is not
// something a text file can carry back. Nested blocks that were not read cannot be shown.
bool FileCanHold(const json::object& block) {
  if (HasChildrenFlag(block) && ChildrenOf(block) == nullptr) return false;
  const std::string_view type = BlockType(block);
  if (const json::value* member = block.if_contains(type); member && member->is_object()) {
    if (StringMember(member->get_object(), "type") == "file") return false;
  }
  // One unfit descendant rules out the whole top-level block, since an entry is either Markdown
  // throughout or a single marker line.
  if (const json::array* children = ChildrenOf(block)) {
    for (const json::value& child : *children) {
      if (child.is_object() && !FileCanHold(child.get_object())) return false;
    }
  }
  return true;
}

// Compares types and nesting in order and ignores the text, which ComesBackAs checks through the
// Markdown.
bool SameShape(const json::object& a, const json::object& b) {
  if (BlockType(a) != BlockType(b)) return false;
  const json::array* ca = ChildrenOf(a);
  const json::array* cb = ChildrenOf(b);
  const std::size_t na = ca != nullptr ? ca->size() : 0, nb = cb != nullptr ? cb->size() : 0;
  if (na != nb) return false;
  for (std::size_t i = 0; i < na; ++i) {
    if (!(*ca)[i].is_object() || !(*cb)[i].is_object()) return false;
    if (!SameShape((*ca)[i].get_object(), (*cb)[i].get_object())) return false;
  }
  return true;
}

// Whether `key`, read back, is this block again: same types, same nesting, same Markdown.
bool ComesBackAs(const json::object& fetched, const std::string& key) {
  // A block that renders to nothing would leave no trace in the file and look deleted when read
  // back, so it has to become a marker.
  if (key.empty()) return false;
  const json::array parsed = ParseEditMarkdown(key);
  // Text that splits into two blocks, or parses to none, cannot stand for the one block it came
  // from.
  if (parsed.size() != 1 || !parsed[0].is_object()) return false;
  const json::object round = AsFetched(parsed[0].get_object());
  // Both tests are needed: the shape catches blocks of different types that render alike, the text
  // catches content the parser read differently.
  return SameShape(round, fetched) && EditMarkdown(round) == key;
}

std::string MarkerLine(const json::object& block, std::string_view id) {
  const std::string_view type = BlockType(block);
  std::string label;
  if (const json::value* member = block.if_contains(type); member && member->is_object()) {
    label = StringMember(member->get_object(), "title");
  }
  if (label.empty()) label = BlockText(block, type);
  std::string line(kMarkerStart);
  line.append(type.empty() ? std::string_view("block") : type);
  if (!label.empty()) {
    constexpr std::size_t kShown = 40;
    const std::size_t cut = util::CutAtCharBoundary(label, kShown);
    std::string quoted = util::Quote(cut < label.size() ? label.substr(0, cut) + "…" : label);
    // A title must not end the comment early.
    for (std::size_t at; (at = quoted.find("--")) != std::string::npos;)
      quoted.replace(at, 2, "- -");
    line += " " + quoted;
  }
  line.append(kMarkerId);
  line.append(id);
  line.append(" ");
  line.append(kCommentEnd);
  return line;
}

bool IsIdChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Where a keep line's mark ("<!-- keep:", however spaced or cased) starts in the line;
// npos when the line holds none.
std::size_t KeepMark(std::string_view line) {
  for (std::size_t at = line.find("<!--"); at != std::string_view::npos;
       at = line.find("<!--", at + 1)) {
    std::size_t k = at + 4;
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    if (util::ToLower(line.substr(k, 4)) != "keep") continue;
    k += 4;
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    if (k < line.size() && line[k] == ':') return at;
  }
  return std::string_view::npos;
}

// The id a keep line names; empty when it names none (a damaged line).
std::string_view MarkerId(std::string_view line) {
  line = util::TrimSpace(line);
  // The length test comes first because the subtraction below would wrap around on a shorter line.
  if (line.size() < kCommentEnd.size() ||
      line.substr(line.size() - kCommentEnd.size()) != kCommentEnd) {
    return {};
  }
  line.remove_suffix(kCommentEnd.size());
  // The last separator counts, since a title earlier in the line may contain " · id " itself.
  const std::size_t at = line.rfind(kMarkerId);
  if (at == std::string_view::npos) return {};
  const std::string_view id = util::TrimSpace(line.substr(at + kMarkerId.size()));
  // An empty id passes this loop and is returned as it is, which the caller treats like any other
  // damaged line.
  for (char c : id) {
    if (!IsIdChar(c)) return {};
  }
  return id;
}

// An editor may put a byte-order mark before the first line; it is no text of the file.
std::string_view WithoutBom(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (util::StartsWith(text, kBom)) text.remove_prefix(kBom.size());
  return text;
}

// The first line that is not blank; lines.size() when there is none.
std::size_t FirstFilled(const std::vector<std::string_view>& lines) {
  std::size_t i = 0;
  while (i < lines.size() && util::TrimLineEnd(lines[i]).empty()) ++i;
  return i;
}

}  // namespace

bool IsEditHeaderLine(std::string_view line) { return util::StartsWith(line, kHeaderStart); }

namespace {

bool IsHeaderLine(std::string_view line) { return IsEditHeaderLine(line); }

// The title line as the file shows it: one line, whatever the title holds.
std::string TitleLine(std::string_view title) {
  std::string line = "# ";
  for (char c : title) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
  return line;
}

bool IsTitleLine(std::string_view line) {
  line = util::TrimLineEnd(line);
  return line == "#" || util::StartsWith(line, "# ") || util::StartsWith(line, "#\t");
}

// Whether the line starts a comment block (at most three spaces in) that it does not end.
bool OpensComment(std::string_view line) {
  std::size_t spaces = 0;
  while (spaces < line.size() && spaces < 4 && line[spaces] == ' ') ++spaces;
  if (spaces > 3 || !util::StartsWith(line.substr(spaces), "<!--")) return false;
  return line.find(kCommentEnd, spaces + 4) == std::string_view::npos;
}

std::string Where(std::size_t index) { return "line " + std::to_string(index + 1) + ": "; }

// The index of the line after the comment that starts at `first`. The comment ends at the
// first "-->"; the lines before it are indented as the file wrote them, so a comment whose
// end was deleted is found here instead of running on to the "-->" of some keep line below.
Result<std::size_t> HeaderEnd(const std::vector<std::string_view>& lines, std::size_t first) {
  for (std::size_t j = first; j < lines.size(); ++j) {
    const std::string_view line = util::TrimLineEnd(lines[j]);
    const std::size_t end = line.find(kCommentEnd);
    if (end == std::string_view::npos) {
      if (j > first && !line.empty() && line[0] != ' ' && line[0] != '\t') {
        return Fail(Where(j) +
                    "the comment at the top of the file is not closed before this "
                    "line; put back the \"-->\" that ended it");
      }
      continue;
    }
    if (end + kCommentEnd.size() != line.size()) {
      return Fail(Where(j) +
                  "text after the \"-->\" that ends the comment at the top of the "
                  "file; put it on a line of its own");
    }
    return j + 1;
  }
  return Fail("the comment at the top of the file is not closed");
}

// Whether a block's Markdown holds a line the reader would take for a keep line or for the
// file's header: such a block stands as a keep line itself.
bool HoldsFileMarkup(std::string_view markdown) {
  for (std::string_view line : util::SplitLines(markdown)) {
    if (KeepMark(line) != std::string_view::npos || IsHeaderLine(util::TrimSpace(line))) {
      return true;
    }
  }
  return false;
}

}  // namespace

EditEntry OldEntry(const json::object& fetched) {
  EditEntry entry;
  entry.id = StringMember(fetched, "id");
  entry.fetched = fetched;
  std::string key = EditMarkdown(fetched);
  // A block the file shows may come back in another place, re-created from what the page
  // holds: only what can be written again is shown.
  if (FileCanHold(fetched) && !WhyNotRecreatable(fetched) && !HoldsFileMarkup(key) &&
      ComesBackAs(fetched, key)) {
    entry.key = std::move(key);
  } else {
    entry.marker = true;
    entry.key = "keep " + entry.id;
  }
  return entry;
}

EditEntry NewEntry(json::object written) {
  EditEntry entry;
  entry.fetched = AsFetched(written);
  entry.key = EditMarkdown(entry.fetched);
  // Moved last, because AsFetched still reads `written` above. The entry's id stays empty.
  entry.written = std::move(written);
  return entry;
}

EditDocument BuildEditDocument(std::string_view page_id, std::string_view version,
                               std::string_view title, const json::array& blocks) {
  EditDocument doc;
  std::string& text = doc.text;
  text.append(kHeaderStart);
  text.append(page_id);
  text.append(" · version ");
  text.append(version);
  // Which blocks stand as keep lines is OldEntry's rule: this says it in the user's words.
  text.append(
      "\n"
      "     Save the file to write your changes: blocks you leave as they are stay untouched.\n"
      "     A line that starts with \"<!-- keep:\" stands for a block the file cannot carry\n"
      "     back as it is, so it is never rewritten from here: a child page or database, a\n"
      "     synced block, columns, a link preview (a block, or a mention in text), a block\n"
      "     the service does not let be written, a file uploaded to Notion (its link\n"
      "     expires), a block whose Markdown would not read back the same (or would read as\n"
      "     a keep line), one with blocks nested more than 10 levels down, and any block\n"
      "     holding one of these. Leave the line to keep the block where it is; delete it to\n"
      "     delete the block (a child page or database moves to the trash, and is asked\n"
      "     about first). Change the title line to rename the page; delete it to keep the\n"
      "     title. An empty file changes nothing. -->\n");
  doc.title_line = TitleLine(title);
  text.append(doc.title_line);
  text.append("\n\n");
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    if (block == nullptr || StringMember(*block, "id").empty()) continue;
    EditEntry entry = OldEntry(*block);
    text.append(entry.marker ? MarkerLine(*block, entry.id) : entry.key);
    text.append("\n\n");
    doc.entries.push_back(std::move(entry));
  }
  return doc;
}

EditFileOrigin ReadEditFileOrigin(std::string_view text) {
  EditFileOrigin origin;
  const std::vector<std::string_view> lines = util::SplitLines(WithoutBom(text));
  const std::size_t at = FirstFilled(lines);
  if (at == lines.size() || !IsHeaderLine(lines[at])) return origin;
  std::string_view rest = lines[at].substr(kHeaderStart.size());
  const std::size_t sep = rest.find(" · version ");
  if (sep == std::string_view::npos) return origin;
  origin.page_id = rest.substr(0, sep);
  origin.version = util::TrimSpace(rest.substr(sep + std::string_view(" · version ").size()));
  return origin;
}

bool IsBlankText(std::string_view text) { return util::TrimSpace(text).empty(); }

Result<std::vector<EditEntry>> ReadEditDocument(std::string_view text, const EditDocument& made,
                                                std::optional<std::string>* title) {
  if (title != nullptr) title->reset();
  const std::vector<EditEntry>& old = made.entries;
  const std::vector<std::string_view> lines = util::SplitLines(WithoutBom(text));
  std::size_t i = FirstFilled(lines);
  const bool has_header = i < lines.size() && IsHeaderLine(lines[i]);
  if (has_header) {
    auto end = HeaderEnd(lines, i);
    if (!end) return std::unexpected(end.error());
    i = *end;
  }
  // The title is the one line after the header, and only when it is a "# " line. When the
  // title line was deleted and a first heading of the page took its place, that heading is
  // read as the block it is.
  if (i < lines.size() && IsTitleLine(lines[i])) {
    const std::string_view line = util::TrimLineEnd(lines[i]);
    const std::string_view first_block =
        old.empty() || old.front().marker
            ? std::string_view()
            : std::string_view(old.front().key).substr(0, old.front().key.find('\n'));
    const bool first_block_again =
        line != util::TrimLineEnd(made.title_line) && line == first_block;
    if (!first_block_again) {
      if (title != nullptr && line != util::TrimLineEnd(made.title_line)) {
        *title = std::string(util::TrimSpace(line.substr(1)));
      }
      ++i;
    }
  }

  std::set<std::string_view> markers, seen;
  for (const EditEntry& entry : old) {
    if (entry.marker) markers.insert(entry.id);
  }
  std::vector<EditEntry> entries;
  std::string segment;
  auto flush = [&] {
    if (IsBlankText(segment)) return segment.clear();
    json::array parsed = ParseEditMarkdown(segment);
    for (json::value& block : parsed) {
      if (block.is_object()) entries.push_back(NewEntry(std::move(block.get_object())));
    }
    segment.clear();
  };
  // The top-level code block the line is in, and the line that opened it. Keep lines stand
  // at the top level only, so no deeper fence can hide one.
  std::optional<CodeFence> fence;
  std::size_t fence_line = 0;
  std::optional<std::size_t> comment_line;  // where a comment still open began
  for (; i < lines.size(); ++i) {
    const std::string_view raw = lines[i];
    const std::size_t mark = KeepMark(raw);
    if (fence) {
      if (ClosesFence(raw, *fence)) {
        fence.reset();
      } else if (mark != std::string_view::npos && markers.contains(MarkerId(raw.substr(mark)))) {
        // The code block was left open above a keep line: read as code, the line would be
        // dropped and its block deleted.
        return Fail(Where(i) + "this keep line is inside the code block that starts at line " +
                    std::to_string(fence_line + 1) +
                    ", which is not closed above it; close the code block, or delete the line");
      }
      segment.append(raw);
      segment.push_back('\n');
      continue;
    }
    // A comment is dropped as a whole: one left open would take every line up to the next
    // keep line with it, and their blocks would be deleted.
    if (comment_line) {
      if (mark != std::string_view::npos) {
        return Fail(Where(*comment_line) +
                    "the comment that starts here is not closed before "
                    "the keep line at line " +
                    std::to_string(i + 1) + "; close it with \"-->\", or delete it");
      }
      if (raw.find(kCommentEnd) != std::string_view::npos) comment_line.reset();
      segment.append(raw);
      segment.push_back('\n');
      continue;
    }
    if ((fence = OpeningFence(raw))) {
      fence_line = i;
      segment.append(raw);
      segment.push_back('\n');
      continue;
    }
    const std::string_view line = util::TrimLineEnd(raw);
    if (IsHeaderLine(line)) {
      return Fail(Where(i) + (has_header ? "a second copy of the comment that starts the file; "
                                           "delete it"
                                         : "the comment that starts the file stands below other "
                                           "text; nothing may stand above it"));
    }
    // A keep line that cannot be read is an error, never text: dropped as a comment, or taken
    // into a quote, a list or a paragraph, it would delete its block.
    if (mark != std::string_view::npos && !util::StartsWith(line, kMarkerOpen)) {
      return Fail(Where(i) +
                  "a keep line must stand alone on its line, as it was written, with "
                  "nothing before \"<!-- keep:\"; put the line back as it was, or "
                  "delete it");
    }
    if (mark != std::string_view::npos) {
      const std::string_view id = MarkerId(line);
      const std::string where = Where(i);
      if (id.empty()) {
        return Fail(where +
                    "a keep line must end with \" · id ID -->\"; put the line back as it "
                    "was, or delete it");
      }
      if (!markers.contains(id)) {
        return Fail(where + "the keep line names no block this file stood for (id " +
                    std::string(id) + "); put the line back as it was, or delete it");
      }
      if (!seen.insert(id).second) {
        return Fail(where + "a second keep line for block " + std::string(id) +
                    "; a block stands in one place only");
      }
      flush();
      for (const EditEntry& entry : old) {
        if (entry.marker && entry.id == id) {
          EditEntry kept;
          kept.marker = true;
          kept.id = entry.id;
          kept.key = entry.key;
          kept.fetched = entry.fetched;
          entries.push_back(std::move(kept));
        }
      }
      continue;
    }
    if (OpensComment(line)) comment_line = i;
    segment.append(line);
    segment.push_back('\n');
  }
  if (comment_line) {
    return Fail(Where(*comment_line) +
                "the comment that starts here is not closed; close it "
                "with \"-->\", or delete it");
  }
  flush();
  return entries;
}

}  // namespace quillet::content
