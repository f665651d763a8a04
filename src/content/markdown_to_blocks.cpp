#include "content/markdown_to_blocks.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/object.hpp>
#include <string>
#include <utility>

#include "content/write_blocks.h"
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

json::object Shell(std::string_view type, json::object member) {
  json::object block(member.storage());
  block.reserve(3);
  block.emplace("object", "block");
  block.emplace("type", type);
  block.emplace(type, std::move(member));
  return block;
}

json::object CodeBlock(std::string_view language, std::string_view code,
                       const json::storage_ptr& sp) {
  json::object member(2, sp);
  member.emplace("rich_text", RichTextFor(code, sp));
  member.emplace("language", language);
  return Shell("code", std::move(member));
}

json::object Divider(const json::storage_ptr& sp) { return Shell("divider", json::object(sp)); }

json::object ToDo(std::string_view text, bool checked, const json::storage_ptr& sp) {
  json::object block = makeTextBlock("to_do", text, sp);
  block.at("to_do").get_object().emplace("checked", checked);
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

json::object LineBlock(std::string_view line, const json::storage_ptr& sp) {
  if (StartsWith(line, "### ")) return makeTextBlock("heading_3", line.substr(4), sp);
  if (StartsWith(line, "## ")) return makeTextBlock("heading_2", line.substr(3), sp);
  if (StartsWith(line, "# ")) return makeTextBlock("heading_1", line.substr(2), sp);
  if (StartsWith(line, "- [ ] ")) return ToDo(line.substr(6), false, sp);
  if (StartsWith(line, "- [x] ") || StartsWith(line, "- [X] ")) {
    return ToDo(line.substr(6), true, sp);
  }
  if (StartsWith(line, "- ") || StartsWith(line, "* ")) {
    return makeTextBlock("bulleted_list_item", line.substr(2), sp);
  }
  if (std::size_t text_at = 0; NumberedPrefix(line, text_at)) {
    return makeTextBlock("numbered_list_item", line.substr(text_at), sp);
  }
  if (StartsWith(line, "> ")) return makeTextBlock("quote", line.substr(2), sp);
  if (line == "---" || line == "***" || line == "___") return Divider(sp);
  return makeTextBlock("paragraph", line, sp);
}

}  // namespace

json::array parseMarkdownToBlocks(std::string_view content) {
  // Tens of thousands of small objects: one arena for the whole list, released with it.
  json::storage_ptr sp = json::make_shared_resource<json::monotonic_resource>();
  json::array blocks(sp);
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
      blocks.emplace_back(CodeBlock(language, code, sp));
      continue;
    }
    if (util::TrimSpace(line).empty()) continue;
    blocks.emplace_back(LineBlock(line, sp));
  }
  return blocks;
}

}  // namespace quillet::content
