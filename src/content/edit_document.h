#pragma once
// The page edit file: what it shows of a page, and what comes back from it.
//
// The file starts with a comment that explains it and records the page and the version it
// was made from, then "# title", then every top-level block in page order. A block the
// Markdown can carry back (its text, look and nested blocks survive a round trip through the
// file) is shown as Markdown; any other block stands as one marker line,
//   <!-- keep: child_page "Roadmap" · id 1f2e… -->
// which keeps the block where it is while the line stays and deletes it when the line goes.
// A changed title line renames the page.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quillet::content {

// One top-level item of the file, on either side of an edit.
struct EditEntry {
  std::string key;  // its Markdown (see EditMarkdown); for a marker, "keep " + id
  bool marker = false;
  std::string id;               // the block's id (old blocks and markers)
  boost::json::object fetched;  // old: the block as fetched; new: the parsed block, fetched form
  boost::json::object written;  // new blocks only: the parsed block as the program writes it
};

struct EditDocument {
  std::string text;
  std::string title_line;  // "# " and the title, on one line
  std::vector<EditEntry> entries;
};

// `blocks`: the page's top-level blocks as fetched, nested blocks under `_children`.
EditDocument BuildEditDocument(std::string_view page_id, std::string_view version,
                               std::string_view title, const boost::json::array& blocks);

// What the header of an edit file records; empty when the file has no header.
struct EditFileOrigin {
  std::string page_id;
  std::string version;
};
EditFileOrigin ReadEditFileOrigin(std::string_view text);

// The entries of an edited file, `made` being the file as it was made from the page. The
// header comment must come first (a byte-order mark and blank lines aside); the one line
// after it is the title when it is a "# " line, and `title`, when given, gets its text when
// it differs from the title line `made` shows (nothing when it is the same or deleted). Outside
// code blocks, a line holding
// "<!-- keep:" must be a whole keep line naming a block that `made` showed as one, each at
// most once; inside a code block it must not name such a block. Anything else is an error
// that names the line.
Result<std::vector<EditEntry>> ReadEditDocument(std::string_view text, const EditDocument& made,
                                                std::optional<std::string>* title = nullptr);

// Whether the line is the first line of an edit file's header comment.
bool IsEditHeaderLine(std::string_view line);

// Whether the text is empty or white space only.
bool IsBlankText(std::string_view text);

// The entry of a block as it stands on the page (key, marker decision).
EditEntry OldEntry(const boost::json::object& fetched);

// The entry of a parsed block.
EditEntry NewEntry(boost::json::object written);

}  // namespace quillet::content
