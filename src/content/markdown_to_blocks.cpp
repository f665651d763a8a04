#include "content/markdown_to_blocks.h"

#include <boost/json/object.hpp>
#include <string>
#include <utility>

#include "content/write_blocks.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Hands out the lines of `content` split at "\n"; a "\r" stays part of its line.
class LineReader {
 public:
  explicit LineReader(std::string_view content) : rest_(content) {}
  bool Next(std::string_view& line) {
    if (done_) return false;
    const std::size_t nl = rest_.find('\n');
    if (nl == std::string_view::npos) {
      line = rest_;
      done_ = true;
    } else {
      line = rest_.substr(0, nl);
      rest_.remove_prefix(nl + 1);
    }
    return true;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

json::object CodeBlock(std::string_view language, std::string_view code) {
  json::object member;
  member["rich_text"] = util::PlainRichText(code);
  member["language"] = language;
  json::object block;
  block["object"] = "block";
  block["type"] = "code";
  block["code"] = std::move(member);
  return block;
}

json::object Divider() {
  json::object block;
  block["object"] = "block";
  block["type"] = "divider";
  block["divider"] = json::object();
  return block;
}

json::object ToDo(std::string_view text, bool checked) {
  json::object block = makeTextBlock("to_do", text);
  block["to_do"].get_object()["checked"] = checked;
  return block;
}

// "12. x": a digit first, at least three bytes, ". " within the first five bytes.
bool NumberedPrefix(std::string_view line, std::size_t& text_at) {
  if (line.size() < 3 || line[0] < '0' || line[0] > '9') return false;
  const std::size_t at = line.substr(0, 5).find(". ");
  if (at == std::string_view::npos) return false;
  text_at = at + 2;
  return true;
}

json::object LineBlock(std::string_view line) {
  if (StartsWith(line, "### ")) return makeTextBlock("heading_3", line.substr(4));
  if (StartsWith(line, "## ")) return makeTextBlock("heading_2", line.substr(3));
  if (StartsWith(line, "# ")) return makeTextBlock("heading_1", line.substr(2));
  if (StartsWith(line, "- [ ] ")) return ToDo(line.substr(6), false);
  if (StartsWith(line, "- [x] ") || StartsWith(line, "- [X] ")) return ToDo(line.substr(6), true);
  if (StartsWith(line, "- ") || StartsWith(line, "* ")) {
    return makeTextBlock("bulleted_list_item", line.substr(2));
  }
  if (std::size_t text_at = 0; NumberedPrefix(line, text_at)) {
    return makeTextBlock("numbered_list_item", line.substr(text_at));
  }
  if (StartsWith(line, "> ")) return makeTextBlock("quote", line.substr(2));
  if (line == "---" || line == "***" || line == "___") return Divider();
  return makeTextBlock("paragraph", line);
}

}  // namespace

json::array parseMarkdownToBlocks(std::string_view content) {
  json::array blocks;
  LineReader lines(content);
  std::string_view line;
  std::string code;
  while (lines.Next(line)) {
    if (StartsWith(line, "```")) {
      std::string_view language = util::TrimSpace(line.substr(3));
      if (language.empty()) language = "plain text";
      code.clear();
      bool first = true;
      while (lines.Next(line) && !StartsWith(line, "```")) {
        if (!first) code.push_back('\n');
        code.append(line);
        first = false;
      }
      blocks.emplace_back(CodeBlock(language, code));
      continue;
    }
    if (util::TrimSpace(line).empty()) continue;
    blocks.emplace_back(LineBlock(line));
  }
  return blocks;
}

}  // namespace quillet::content
