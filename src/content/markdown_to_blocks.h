#pragma once
// Markdown → block objects as the service takes them on create: CommonMark with the GitHub
// extensions (tables, task lists, strikethrough, autolinks), `$…$` / `$$…$$` equations,
// GitHub alerts (`> [!NOTE]`) as callouts and `<details><summary>` as toggles. Nested
// content sits under `children` inside the block's type member, to any depth; writing it
// is append_children's job (the service takes two levels per request).
#include <boost/json/array.hpp>
#include <string_view>

namespace quillet::content {

struct MarkdownOptions {
  // HTML comments on lines of their own become marker blocks
  // {"type":"_marker","_marker":{"text":"<!-- … -->"}} where they stand; by default they are
  // dropped. Marker blocks are never sent to the service.
  bool keep_comments = false;
};

// Every block of `content`, in order. Text is trimmed at its ends; blank lines produce
// nothing; code languages go through NormalizeCodeLanguage. Never fails.
boost::json::array parseMarkdownToBlocks(std::string_view content, MarkdownOptions options = {});

// The rich-text array of one line or paragraph of inline Markdown ("**bold** and `code`"):
// what a block's text becomes. Plain text gives the one item {"text":{"content":…}}.
boost::json::array MarkdownToRichText(std::string_view inline_markdown);

}  // namespace quillet::content
