/*
 * Builds the editable text of a page with a list of comparison entries, and reads an edited text
 * back into a list of the same kind. OldEntry tests each fetched block by rendering it, parsing
 * the result and rendering again; a block that fails becomes a marker keyed by its id.
 * ReadEditDocument needs the entries made by the build, because a keep line carries just an id and
 * its block is looked up there. Both sides key Markdown blocks with EditMarkdown, so their keys
 * can be compared directly.
 */
#include "content/edit_document.h"

#include <set>
#include <utility>

#include "content/block_copy.h"
#include "content/block_text.h"
#include "content/edit_dialect.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// The builder writes these strings and the readers search for them, so both directions depend on
// the same spelling, blanks included.
constexpr std::string_view kHeaderStart = "<!-- quillet page edit · page ";
constexpr std::string_view kMarkerStart = "<!-- keep: ";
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

// The label is there for the person editing; reading the line back uses the id alone. A title in
// the type's member is preferred, then the block's own text.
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
    // Cutting comes before quoting, so the quotation marks enclose the shortened label and its
    // ellipsis.
    std::string quoted = util::Quote(cut < label.size() ? label.substr(0, cut) + "…" : label);
    // A title must not end the comment early.
    for (std::size_t at; (at = quoted.find("--")) != std::string::npos;) quoted.replace(at, 2, "- -");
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

// Both sides are trimmed, so an indented line, or one that lost the blank after "keep:", still
// counts as a keep line and reaches the error checks instead of becoming text.
bool IsMarkerLine(std::string_view line) {
  return util::StartsWith(util::TrimSpace(line), util::TrimSpace(kMarkerStart));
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

// The result has at least one element, even for empty text, and ReadEditDocument relies on that
// when it reads lines[0]. A final newline adds an empty last line: "a\n" gives "a" and "". The
// views point into `text`.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::string_view TrimEnd(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

bool IsFence(std::string_view line) {
  const std::string_view t = util::TrimSpace(line);
  return util::StartsWith(t, "```") || util::StartsWith(t, "~~~");
}

}  // namespace

EditEntry OldEntry(const json::object& fetched) {
  EditEntry entry;
  entry.id = StringMember(fetched, "id");
  entry.fetched = fetched;
  std::string key = EditMarkdown(fetched);
  if (FileCanHold(fetched) && ComesBackAs(fetched, key)) {
    entry.key = std::move(key);
  } else {
    entry.marker = true;
    // The key rests on the id and not on content, so a marker read back matches its old entry
    // exactly.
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
  text.append(
      "\n"
      "     Save the file to write your changes: blocks you leave as they are stay untouched.\n"
      "     A line that starts with \"<!-- keep:\" stands for a block this file cannot show\n"
      "     (a child page, a database, a synced block, columns ...): leave the line to keep\n"
      "     the block where it is, delete the line to delete the block. Changing the title\n"
      "     line does not rename the page; an empty file changes nothing. -->\n");
  text.append("# ");
  text.append(title);
  text.append("\n\n");
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    // Skipped blocks get neither text nor entry, so `entries` lists exactly the blocks the file
    // shows, in the same order.
    if (block == nullptr || StringMember(*block, "id").empty()) continue;
    EditEntry entry = OldEntry(*block);
    text.append(entry.marker ? MarkerLine(*block, entry.id) : entry.key);
    // The blank line keeps neighbours apart; two paragraphs on adjoining lines would be parsed as
    // one.
    text.append("\n\n");
    doc.entries.push_back(std::move(entry));
  }
  return doc;
}

EditFileOrigin ReadEditFileOrigin(std::string_view text) {
  EditFileOrigin origin;
  const std::string_view first = text.substr(0, text.find('\n'));
  if (!util::StartsWith(first, kHeaderStart)) return origin;
  std::string_view rest = first.substr(kHeaderStart.size());
  const std::size_t sep = rest.find(" · version ");
  // Without the separator both fields stay empty, so an id is not returned without its version.
  if (sep == std::string_view::npos) return origin;
  origin.page_id = rest.substr(0, sep);
  origin.version = util::TrimSpace(rest.substr(sep + std::string_view(" · version ").size()));
  return origin;
}

bool IsBlankText(std::string_view text) { return util::TrimSpace(text).empty(); }

Result<std::vector<EditEntry>> ReadEditDocument(std::string_view text,
                                                const std::vector<EditEntry>& old) {
  const std::vector<std::string_view> lines = Lines(text);
  std::size_t i = 0;
  // The header runs up to the first line that ends with the closing mark. A file whose header was
  // removed is read from its first line.
  if (util::StartsWith(lines[0], kHeaderStart)) {
    while (i < lines.size() && !util::TrimSpace(lines[i]).ends_with(kCommentEnd)) ++i;
    if (i == lines.size()) return Fail("the comment at the top of the file is not closed");
    ++i;
  }
  while (i < lines.size() && util::TrimSpace(lines[i]).empty()) ++i;
  // At most one such line is skipped, so a "# " heading further down is still read as a block.
  if (i < lines.size() && util::StartsWith(lines[i], "# ")) ++i;  // the title

  // Neither set owns its strings: `markers` views ids in `old` and `seen` views ids in `text`,
  // both of which outlive this call.
  std::set<std::string_view> markers, seen;
  for (const EditEntry& entry : old) {
    if (entry.marker) markers.insert(entry.id);
  }
  std::vector<EditEntry> entries;
  // Lines between two keep lines are parsed in one piece, so that lists, tables and other blocks
  // spanning several lines stay whole.
  std::string segment;
  auto flush = [&] {
    if (IsBlankText(segment)) return segment.clear();
    json::array parsed = ParseEditMarkdown(segment);
    for (json::value& block : parsed) {
      if (block.is_object()) entries.push_back(NewEntry(std::move(block.get_object())));
    }
    segment.clear();
  };
  bool in_fence = false;
  for (; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (IsFence(line)) in_fence = !in_fence;
    // Inside a fence the line is code: its trailing blanks are passed on, and something that looks
    // like a keep line is ordinary text.
    if (!in_fence) line = TrimEnd(line);
    // A keep line that cannot be read is an error, never text: dropped as a comment, it
    // would delete its block.
    if (!in_fence && IsMarkerLine(line)) {
      const std::string_view id = MarkerId(line);
      const std::string where = "line " + std::to_string(i + 1) + ": ";
      if (id.empty()) {
        return Fail(where + "a keep line must end with \" · id ID -->\"; put the line back as it "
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
      // The Markdown above the keep line has to be entered first, or the entries would lose the
      // order of the file.
      flush();
      for (const EditEntry& entry : old) {
        if (entry.marker && entry.id == id) {
          // `old` is const, so the fields are copied. `written` stays empty, as for the old entry.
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
    segment.append(line);
    segment.push_back('\n');
  }
  // Text after the last keep line has nothing else to trigger its parsing.
  flush();
  return entries;
}

}  // namespace quillet::content
