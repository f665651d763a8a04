#pragma once
// Runs of inline text with the same marks: what Markdown's inline syntax becomes before it
// is turned into the service's rich-text items.
#include <boost/json/array.hpp>
#include <boost/json/storage_ptr.hpp>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::content {

enum Mark : std::uint8_t {
  kBold = 1,
  kItalic = 2,
  kStrikethrough = 4,
  kCode = 8,
  kUnderline = 16,
};

// The service's colour names; a run's or block's colour is an index into this list (0: none).
inline constexpr std::string_view kColors[] = {
    "default",
    "gray",
    "brown",
    "orange",
    "yellow",
    "green",
    "blue",
    "purple",
    "pink",
    "red",
    "gray_background",
    "brown_background",
    "orange_background",
    "yellow_background",
    "green_background",
    "blue_background",
    "purple_background",
    "pink_background",
    "red_background",
};

// `name="value" name="value"` (the inside of an attribute list) as pairs; false when the
// text is not such a list.
bool ParseAttributeList(std::string_view list,
                        std::vector<std::pair<std::string, std::string>>& out);

// Whether every pair is named in `allowed`, and a colour is one the service has.
bool AttributesAllowed(const std::vector<std::pair<std::string, std::string>>& attributes,
                       std::initializer_list<std::string_view> allowed);

// The index of a colour name; 0 for "default" and for a name the service does not have.
std::uint8_t ColorIndex(std::string_view name);

struct Run {
  enum class Kind : std::uint8_t { kText, kEquation, kDisplayEquation, kImage, kMention };
  Kind kind = Kind::kText;
  std::uint8_t marks = 0;
  std::uint8_t color = 0;  // index into kColors
  std::string text;        // the expression of an equation, the alt text of an image
  std::string link;        // a link's target, an image's source
  std::string around;      // an image's: the target of the link it stands in (a badge)
  std::string mention;     // a mention's member as JSON ({"user":{"id":…}}); `text` its name
};

// The longest link target the service stores, in UTF-16 units.
inline constexpr std::size_t kMaxLinkUnits = 2000;

// The length of `text` in UTF-16 units (what the service's limits count).
std::size_t Utf16Units(std::string_view text);

class InlineRuns {
 public:
  // Text with the given marks and link, merged into the last run when they are the same.
  void Append(std::string_view text, std::uint8_t marks, std::string_view link,
              std::uint8_t color = 0);
  void Push(Run run) { runs_.push_back(std::move(run)); }
  bool empty() const { return runs_.empty(); }
  const std::vector<Run>& runs() const { return runs_; }
  std::vector<Run>& runs() { return runs_; }
  void clear() { runs_.clear(); }

  // White space removed at both ends of the whole text.
  void Trim();
  // The text of every run joined, without marks.
  std::string PlainText() const;
  // Removes `bytes` bytes from the start of the text (over runs), then leading blanks.
  void DropPrefix(std::size_t bytes);
  // A trailing attribute list `{color="blue"}` at the end of the text, unmarked and not
  // escaped, naming only `allowed` attributes (a colour only by a name the service has):
  // removed and returned as name/value pairs. Anything else stays text.
  std::vector<std::pair<std::string, std::string>> TakeAttributes(
      std::initializer_list<std::string_view> allowed);
  // Where a `{` written as `\{` stands in the plain text: never an attribute list.
  std::size_t escaped_brace = std::string::npos;
  std::size_t PlainSize() const;

  // The service's rich-text array: one item per run, text over 2000 UTF-16 units split into
  // several items (a run whose link is longer than the service takes stays one item). A run
  // without marks or link is the bare {"text":{"content":…}} item.
  boost::json::array ToRichText(const boost::json::storage_ptr& sp,
                                bool mention_names = false) const;

 private:
  std::vector<Run> runs_;
};

// A link target the service accepts (an absolute URL), from what Markdown gave: "www.x.org"
// gains https://, a bare e-mail address mailto:. Empty for a relative target.
std::string AbsoluteLink(std::string_view target);

// `target` made absolute against the absolute URL `base` as a browser would ("./x.md",
// "../y", "/z", "#part", "?q"); empty when `base` is not an absolute URL with a host.
std::string ResolveLink(std::string_view base, std::string_view target);

// Decodes one HTML entity ("&amp;", "&#233;", "&#x1F600;"); unknown names stay as written.
std::string DecodeEntity(std::string_view entity);

}  // namespace quillet::content
