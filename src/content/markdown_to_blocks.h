#pragma once
// Markdown → block objects as the service takes them on create: CommonMark with the GitHub
// extensions (tables, task lists, strikethrough, autolinks), `$…$` / `$$…$$` equations,
// GitHub alerts (`> [!NOTE]`) as callouts and `<details><summary>` as toggles (a summary
// that is a heading: a toggle heading), and the dialect's forms for what a text block
// carries besides: `{color="…"}` block colour, `<span color="…" underline="true">`,
// `<mention-user|page|database|date|link-preview …>` (see `quillet help markdown`). Nested
// content sits under `children` inside the block's type member, to any depth; writing it
// is append_children's job (the service takes two levels per request).
#include <boost/json/array.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::content {

// Links the service could not store, left out of the blocks (their text is kept).
struct DroppedLinks {
  std::size_t relative = 0;  // "./docs/x.md", "#usage": no base URL to resolve them against
  std::size_t too_long = 0;  // targets over the service's 2,000 units

  std::size_t total() const { return relative + too_long; }
};

struct MarkdownOptions {
  // HTML comments on lines of their own become marker blocks
  // {"type":"_marker","_marker":{"text":"<!-- … -->"}} where they stand; by default they are
  // dropped. Marker blocks are never sent to the service.
  bool keep_comments = false;
  // An absolute URL that relative link and image targets are resolved against; without one
  // such links are dropped (their text stays) and relative images stay as written.
  std::string base_url;
  // Links over the service's limit stay (as one item each) for CheckBlockLimits to refuse,
  // where dropping them would lose what the user just wrote (the edit file).
  bool keep_long_links = false;
  // Mentions carry the name written inside their tag as `plain_text` (the edit file compares
  // what it shows; the service ignores the member).
  bool mention_names = false;
  // Counts the links left out; may be null.
  DroppedLinks* dropped = nullptr;
};

// Every block of `content`, in order. Text is trimmed at its ends; blank lines produce
// nothing; code languages go through NormalizeCodeLanguage. Never fails.
boost::json::array ParseMarkdownToBlocks(std::string_view content, MarkdownOptions options = {});

// The rich-text array of one line or paragraph of inline Markdown ("**bold** and `code`"):
// what a block's text becomes. Plain text gives the one item {"text":{"content":…}}.
boost::json::array MarkdownToRichText(std::string_view inline_markdown);

}  // namespace quillet::content
