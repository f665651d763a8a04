/*
 * Keeps a record in the header comment of an edit file: one hash for the page title and a time and
 * hash for each block that has an id, nested ones included. RecordPage makes it, WithEditRecord
 * writes it in front of the closing "-->", and ReadEditRecord gets it back. ChangedSinceRecord
 * then holds it against the blocks an edit plan touches, to report those that changed on the page
 * in the meantime. Rewrite writes the lines that ReadEditRecord splits into words, so the two must
 * change together.
 */
#include "content/edit_record.h"

#include <boost/json/serialize.hpp>
#include <cstdint>
#include <utility>

#include "content/block_copy.h"
#include "content/edit_document.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// Must begin with a blank: FindHeader rejects a header in which a later line starts with anything
// else.
constexpr std::string_view kIndent = "     ";
// Both a text for the user and the mark FindHeader looks for. With other wording here, the records
// in files already written would no longer be found.
constexpr std::string_view kIntro =
    "The blocks as they stood (so that one changed since is not written over):";
constexpr std::string_view kCommentEnd = "-->";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Keeps the upper 48 bits as 12 hex digits: the shift runs from 60 for the first digit down to 16
// for the last. Stamps are stored in files, so any change to the calculation makes unchanged
// blocks look changed.
std::string ShortHash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  // Unsigned, so that a byte such as 0xE2 goes in as 226. A signed char would be sign-extended and
  // flip the upper bits of the hash as well.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(12, '0');
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = kHex[(h >> (60 - 4 * i)) & 0xf];
  return out;
}

// Nested blocks get entries of their own because StampBlock leaves children out of the parent's
// hash. A block without an id is not recorded, but its children still are.
void RecordTree(const json::array& blocks, EditRecord& record) {
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    if (block == nullptr) continue;
    const std::string id(StringMember(*block, "id"));
    if (!id.empty()) record.blocks[id] = StampBlock(*block);
    if (const json::value* children = block->if_contains("_children");
        children != nullptr && children->is_array()) {
      RecordTree(children->get_array(), record);
    }
  }
}

// The header comment of an edit file: its first and last line, and where its record starts
// (`last + 1` when it holds none). Nothing unless the header is whole as the reader takes
// it: first in the file, every later line indented, closed at the end of a line.
struct HeaderSpan {
  std::size_t first = 0, last = 0, record = 0;
};

std::optional<HeaderSpan> FindHeader(const std::vector<std::string_view>& lines) {
  HeaderSpan span;
  while (span.first < lines.size() && util::TrimLineEnd(lines[span.first]).empty()) ++span.first;
  if (span.first == lines.size() || !IsEditHeaderLine(lines[span.first])) return std::nullopt;
  for (std::size_t j = span.first; j < lines.size(); ++j) {
    const std::string_view line = util::TrimLineEnd(lines[j]);
    // Without this stop, a header whose "-->" was deleted would run on to the end of the first
    // keep line below it.
    if (j > span.first && !line.empty() && line[0] != ' ' && line[0] != '\t') return std::nullopt;
    // Zero can mean "not found yet", since the header's first line, the only one that could have
    // index 0, never equals the intro. The first match counts.
    if (util::TrimSpace(line) == kIntro && span.record == 0) span.record = j;
    const std::size_t end = line.find(kCommentEnd);
    if (end == std::string_view::npos) continue;
    if (end + kCommentEnd.size() != line.size()) return std::nullopt;
    span.last = j;
    if (span.record == 0) span.record = j + 1;
    return span;
  }
  return std::nullopt;
}

// The header's own lines, before any record, without the "-->" that closes it.
std::vector<std::string> OwnLines(const std::vector<std::string_view>& lines,
                                  const HeaderSpan& span) {
  std::vector<std::string> own;
  const std::size_t end = span.record <= span.last ? span.record : span.last + 1;
  for (std::size_t j = span.first; j < end; ++j) own.emplace_back(util::TrimLineEnd(lines[j]));
  if (span.record > span.last && !own.empty()) {
    std::string& closing = own.back();
    // FindHeader has seen the "-->" at the end of this line, so the search cannot fail.
    closing.erase(closing.rfind(kCommentEnd));
    while (!closing.empty() && closing.back() == ' ') closing.pop_back();
  }
  return own;
}

// The file with its header rebuilt: its own lines, then the record (when given), closed.
std::optional<std::string> Rewrite(std::string_view text, const EditRecord* record) {
  const bool bom = util::StartsWith(text, kBom);
  if (bom) text.remove_prefix(kBom.size());
  const std::vector<std::string_view> lines = util::SplitLines(text);
  const auto span = FindHeader(lines);
  if (!span) return std::nullopt;
  std::vector<std::string> header = OwnLines(lines, *span);
  if (record == nullptr) {
    if (header.empty()) return std::nullopt;
    // Closes the header on its last own line, the form BuildEditDocument gives it, so taking a
    // record out restores that line.
    header.back() += " ";
    header.back() += kCommentEnd;
  } else {
    header.push_back(std::string(kIndent) + std::string(kIntro));
    if (!record->title.empty()) header.push_back(std::string(kIndent) + "title " + record->title);
    for (const auto& [id, stamp] : record->blocks) {
      // The "-" holds the place of an empty time. Without it the line would have three words
      // instead of four, and ReadEditRecord would skip it.
      header.push_back(std::string(kIndent) + "block " + id + " " +
                       (stamp.time.empty() ? std::string("-") : stamp.time) + " " + stamp.hash);
    }
    header.push_back(std::string(kIndent) + std::string(kCommentEnd));
  }
  // The mark was cut off so that the header could be recognized; it goes back in front of
  // everything else.
  std::string out(bom ? kBom : std::string_view());
  for (std::size_t j = 0; j < span->first; ++j) {
    out.append(lines[j]);
    out.push_back('\n');
  }
  for (const std::string& line : header) {
    out.append(line);
    out.push_back('\n');
  }
  for (std::size_t j = span->last + 1; j < lines.size(); ++j) {
    out.append(lines[j]);
    if (j + 1 < lines.size()) out.push_back('\n');
  }
  return out;
}

// Splits at runs of spaces and tabs. The words are views into the caller's text and must not
// outlive it.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (true) {
    line = util::TrimSpace(line);
    if (line.empty()) return words;
    const std::size_t blank = line.find_first_of(" \t");
    words.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) return words;
    line.remove_prefix(blank);
  }
}

}  // namespace

BlockStamp StampBlock(const json::object& fetched) {
  json::object own = fetched;
  // A change in a nested block must not alter its parent's hash, as the nested block has its own
  // stamp.
  own.erase("_children");
  BlockStamp stamp;
  stamp.time = StringMember(fetched, "last_edited_time");
  // What the block holds in the form it would be written: no names the service fills in
  // (a mentioned page renamed elsewhere does not change this block).
  stamp.hash = ShortHash(json::serialize(WritableCopy(own)));
  return stamp;
}

// The hash is a single word, so a title with spaces still fits the two-word "title" line of the
// record.
std::string StampTitle(std::string_view title) { return ShortHash(title); }

EditRecord RecordPage(std::string_view title, const json::array& blocks) {
  EditRecord record;
  record.title = StampTitle(title);
  RecordTree(blocks, record);
  return record;
}

// Gives nothing when the header is not whole or holds no record. A line with an unexpected number
// of words is skipped without an error, and ChangedSinceRecord then takes its block for one added
// later.
std::optional<EditRecord> ReadEditRecord(std::string_view text) {
  if (util::StartsWith(text, kBom)) text.remove_prefix(kBom.size());
  const std::vector<std::string_view> lines = util::SplitLines(text);
  const auto span = FindHeader(lines);
  if (!span || span->record > span->last) return std::nullopt;
  EditRecord record;
  for (std::size_t j = span->record + 1; j <= span->last; ++j) {
    std::vector<std::string_view> words = Words(util::TrimLineEnd(lines[j]));
    // The closing mark may share a line with the last entry: "title 0a1b -->" must still count as
    // two words.
    if (!words.empty() && words.back() == kCommentEnd) words.pop_back();
    if (words.size() == 2 && words[0] == "title") record.title = words[1];
    if (words.size() == 4 && words[0] == "block") {
      record.blocks[std::string(words[1])] = BlockStamp{
          words[2] == "-" ? std::string() : std::string(words[2]), std::string(words[3])};
    }
  }
  return record;
}

// A record already in the text is replaced, not joined by a second one, because OwnLines stops
// where it starts. Gives nothing when no whole header is found.
std::optional<std::string> WithEditRecord(std::string_view text, const EditRecord& record) {
  return Rewrite(text, &record);
}

// Text without a whole header comes back unchanged.
std::string WithoutEditRecord(std::string_view text) {
  auto plain = Rewrite(text, nullptr);
  return plain ? std::move(*plain) : std::string(text);
}

// Looks only at what the plan touches, so a block changed on the page but left alone by the edit
// is not reported. An empty result means no difference was found.
std::vector<std::string> ChangedSinceRecord(const EditRecord& record, const EditPlan& plan) {
  std::vector<std::string> changed;
  for (const EditChange& change : plan.changes) {
    if (change.kind == EditChange::Kind::kTitle) {
      const std::string was(StringMember(change.held, "title"));
      // A record without a title line gives nothing to compare with, so the title is not reported.
      if (!record.title.empty() && StampTitle(was) != record.title) {
        changed.push_back(
            "the page's title was changed on the page since the file was made "
            "(now " +
            util::Quote(was) + ")");
      }
      continue;
    }
    // An insert overwrites no block, and a change that holds no block has nothing to stamp.
    if (change.kind == EditChange::Kind::kInsert || change.held.empty()) continue;
    const auto found = record.blocks.find(change.block_id);
    if (found == record.blocks.end()) {
      changed.push_back(DescribeBlock(change.held) +
                        " was added to the page since the file was made");
    } else if (StampBlock(change.held) != found->second) {
      changed.push_back(
          DescribeBlock(change.held) + " was changed on the page since the file was made (" +
          (found->second.time.empty() ? std::string("?") : found->second.time) + ", now " +
          std::string(StringMember(change.held, "last_edited_time")) + ")");
    }
  }
  return changed;
}

}  // namespace quillet::content
