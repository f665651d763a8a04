#include "content/edit_title.h"

#include <boost/json/array.hpp>
#include <string>

#include "content/block_copy.h"
#include "content/rich_text_merge.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// An item of text as the file shows it: its characters, no look.
json::object Shown(std::string_view text) {
  return json::object{{"type", "text"},
                      {"text", json::object{{"content", text}, {"link", nullptr}}},
                      {"plain_text", text}};
}

// The page's title property: its name and rich text; no name when it has none.
std::string TitleProperty(const json::object& page, const json::array*& held) {
  held = nullptr;
  const json::value* props = page.if_contains("properties");
  if (props == nullptr || !props->is_object()) return {};
  for (const auto& [key, prop] : props->get_object()) {
    const json::object* p = prop.if_object();
    if (p == nullptr || StringMember(*p, "type") != "title") continue;
    const json::value* rich = p->if_contains("title");
    held = rich != nullptr && rich->is_array() ? &rich->get_array() : nullptr;
    return std::string(key);
  }
  return {};
}

}  // namespace

std::string PageTitleText(const json::object& page) {
  const json::array* held = nullptr;
  TitleProperty(page, held);
  return held != nullptr ? util::PlainText(*held) : std::string();
}

Result<EditChange> TitleChange(const json::object& page, std::string_view page_id,
                               std::string_view title) {
  const json::array* held = nullptr;
  const std::string name = TitleProperty(page, held);
  if (name.empty()) return Fail("the page has no title property; its title line cannot rename it");
  const json::array empty;
  if (held == nullptr) held = &empty;
  // The file shows the title as its plain text: that is what each held character looked like.
  json::array as_read;
  for (const json::value& item : *held) {
    const json::value one = json::array{item};
    as_read.emplace_back(Shown(util::PlainText(one)));
  }
  const json::array edited{Shown(title)};

  EditChange change;
  change.kind = EditChange::Kind::kTitle;
  change.block_id = std::string(page_id);
  json::object property;
  property["title"] = MergeRichText(*held, as_read, edited);
  change.body = json::object{{"properties", json::object{{name, std::move(property)}}}};
  change.held = json::object{{"title", util::PlainText(*held)}, {"property", name}};
  change.what = "rename of the page to " + util::Quote(title);
  return change;
}

}  // namespace quillet::content
