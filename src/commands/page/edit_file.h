#pragma once
// The page edit file: its content, its lifetime and what comes back from it.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// A private temporary file (0600) removed when this goes out of scope, whatever happened.
class EditFile {
 public:
  EditFile() = default;
  ~EditFile();
  EditFile(const EditFile&) = delete;
  EditFile& operator=(const EditFile&) = delete;

  // Creates "quillet-edit-*.md" in TMPDIR (or /tmp) and writes `content` to it.
  Result<void> Create(const Context& ctx, std::string_view content);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// "# title\n\n" and every top-level block the file shows, through the buffer renderer.
std::string BuildEditContent(std::string_view title, const boost::json::array& blocks);

// Whether the block has children of its own.
bool HasNestedContent(const boost::json::object& block);

// Whether the edit file shows `block` at all. Blocks it cannot show (child pages and
// databases, embeds, equations, tables, blocks with children …) are left on the page.
bool EditFileShows(const boost::json::object& block);

// The new blocks of an edited file: everything after the first "# " line (or the whole file
// when there is none), leading blank lines skipped, through the Markdown parser.
boost::json::array ParseEditedContent(std::string_view content);

}  // namespace quillet::commands
