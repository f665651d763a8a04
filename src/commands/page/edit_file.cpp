#include "commands/page/edit_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "content/markdown_to_blocks.h"
#include "content/render_markdown.h"
#include "util/os_error.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

EditFile::~EditFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

Result<void> EditFile::Create(const Context& ctx, std::string_view content) {
  std::string dir = ctx.Env("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  std::string name = dir + "/quillet-edit-XXXXXX.md";
  const int fd = ::mkstemps(name.data(), 3);  // mode 0600
  if (fd < 0) {
    return Fail("create temp file: open " + dir + "/quillet-edit-*.md: " + util::ErrnoText(errno));
  }
  path_ = name;
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Fail("write temp file: write " + path_ + ": " + util::ErrnoText(err));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return Fail("write temp file: close " + path_ + ": " + util::ErrnoText(errno));
  return {};
}

std::string BuildEditContent(std::string_view title, const json::array& blocks) {
  std::string content = "# ";
  content.append(title);
  content.append("\n\n");
  // Rendered as one document, so that a list ends before the paragraph after it.
  json::array shown;
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    if (block != nullptr && !HasNestedContent(*block)) shown.push_back(element);
  }
  content::RenderMarkdown(content, shown);
  return content;
}

// A block with children (a toggle, a nested list item) is shown without them; replacing it
// would delete content the file never held, so it stays out of the file and on the page.
bool HasNestedContent(const json::object& block) {
  const json::value* has_children = block.if_contains("has_children");
  return has_children != nullptr && has_children->is_bool() && has_children->get_bool();
}

bool EditFileShows(const json::object& block) {
  if (HasNestedContent(block)) return false;
  std::string shown;
  content::renderBlockMarkdownToBuffer(shown, block, 0);
  return !shown.empty();
}

json::array ParseEditedContent(std::string_view content) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t nl = content.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(content.substr(start));
      break;
    }
    lines.push_back(content.substr(start, nl - start));
    start = nl + 1;
  }
  std::size_t body = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (util::StartsWith(lines[i], "# ")) {
      body = i + 1;
      break;
    }
  }
  while (body < lines.size() && util::TrimSpace(lines[body]).empty()) ++body;
  std::string rest;
  for (std::size_t i = body; i < lines.size(); ++i) {
    if (i > body) rest.push_back('\n');
    rest.append(lines[i]);
  }
  return content::parseMarkdownToBlocks(rest);
}

}  // namespace quillet::commands
