#include "content/rich_text_merge.h"

#include <boost/json/object.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/sequence_match.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// Above this many cells compared, the changed middle is taken as replaced whole.
constexpr std::size_t kMaxCompareCells = 2'000'000;

// One character of rich text: what it is, how the file shows it, and where it came from.
struct Cell {
  char32_t c = 0;
  // Id from the StyleTable shared by all arrays of one merge; ids from different tables cannot be
  // compared.
  int style = 0;
  // Index in the source array, counting elements that are not objects, so it can be used on that
  // array directly.
  int item = 0;
  std::uint32_t off = 0;  // byte offset in the item's text
  std::uint32_t len = 0;
};

const json::object* ObjectAt(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v != nullptr && v->is_object() ? &v->get_object() : nullptr;
}

std::string_view StringAt(const json::object* o, std::string_view key) {
  if (o == nullptr) return {};
  const json::value* v = o->if_contains(key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

bool FlagAt(const json::object* o, std::string_view key) {
  if (o == nullptr) return false;
  const json::value* v = o->if_contains(key);
  return v != nullptr && v->is_bool() && v->get_bool();
}

bool IsEquation(const json::object& item) {
  return StringAt(&item, "type") == "equation" ||
         (StringAt(&item, "type").empty() && item.contains("equation"));
}

std::string_view ItemText(const json::object& item) {
  if (const json::value* plain = item.if_contains("plain_text"); plain && plain->is_string()) {
    return plain->get_string();
  }
  if (IsEquation(item)) return StringAt(ObjectAt(item, "equation"), "expression");
  return StringAt(ObjectAt(item, "text"), "content");
}

std::string_view LinkOf(const json::object& item) {
  if (std::string_view href = StringAt(&item, "href"); !href.empty()) return href;
  const json::object* text = ObjectAt(item, "text");
  return text != nullptr ? StringAt(ObjectAt(*text, "link"), "url") : std::string_view();
}

bool IsMention(const json::object& item) {
  return StringAt(&item, "type") == "mention" ||
         (StringAt(&item, "type").empty() && item.contains("mention"));
}

// What a mention names: its kind and ID (a date: its values), the same in the fetched and the
// written form.
std::string MentionKey(const json::object& item) {
  const json::object* mention = ObjectAt(item, "mention");
  if (mention == nullptr) return {};
  std::string_view kind = StringAt(mention, "type");
  if (kind.empty() && !mention->empty()) kind = mention->begin()->key();
  const json::object* body = ObjectAt(*mention, kind);
  std::string key(kind);
  for (const char* member : {"id", "start", "end", "time_zone", "url"}) {
    key += '|';
    key += StringAt(body, member);
  }
  return key;
}

// What Markdown shows of an item's look, as one comparable string.
std::string VisibleStyle(const json::object& item) {
  const json::object* a = ObjectAt(item, "annotations");
  std::string key;
  for (const char* flag : {"bold", "italic", "strikethrough", "code", "underline"}) {
    key.push_back(FlagAt(a, flag) ? '1' : '0');
  }
  const std::string_view color = StringAt(a, "color");
  key.append(color.empty() ? std::string_view("default") : color);
  key.push_back(IsEquation(item) ? 'e' : IsMention(item) ? 'm' : 't');
  key.append(IsMention(item) ? MentionKey(item) : std::string(LinkOf(item)));
  return key;
}

class StyleTable {
 public:
  // Returns the position of the key, adding it when new. Keys are never removed or reordered, so
  // ids handed out earlier stay valid.
  int Id(const std::string& key) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == key) return static_cast<int>(i);
    }
    keys_.push_back(key);
    return static_cast<int>(keys_.size() - 1);
  }

 private:
  std::vector<std::string> keys_;
};

// The code point at the start of `s` and its length; an invalid byte is one cell of its own.
char32_t Decode(std::string_view s, std::uint32_t& len) {
  // The string must not be empty.
  const auto b0 = static_cast<unsigned char>(s[0]);
  // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte such
  // as 0x80 fits no pattern and gives 0.
  const int n = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (n == 0 || static_cast<std::size_t>(n) > s.size()) {
    len = 1;
    // Code points end at 0x10FFFF, so a bad byte lands just above them: 0xFF becomes 0x1100FF,
    // which equals the same bad byte elsewhere but no real character.
    return 0x110000u + b0;
  }
  // The shift keeps only the lead byte's payload bits. For C3 A9 the mask is 0x1F, leaving 3, and
  // (3 << 6) | 0x29 is 0xE9, the letter é.
  char32_t c = n == 1 ? b0 : b0 & (0x7f >> n);
  for (int i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xc0) != 0x80) {
      len = 1;
      return 0x110000u + b0;
    }
    c = (c << 6) | (b & 0x3f);
  }
  len = static_cast<std::uint32_t>(n);
  return c;
}

// An item with empty text yields no cells and so takes no part in the merge.
std::vector<Cell> Cells(const json::array& items, StyleTable& styles) {
  std::vector<Cell> cells;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const json::object* item = items[k].if_object();
    if (item == nullptr) continue;
    const std::string_view text = ItemText(*item);
    const int style = styles.Id(VisibleStyle(*item));
    for (std::uint32_t off = 0; off < text.size();) {
      Cell cell;
      cell.c = Decode(text.substr(off), cell.len);
      cell.style = style;
      cell.item = static_cast<int>(k);
      cell.off = off;
      cells.push_back(cell);
      off += cell.len;
    }
  }
  return cells;
}

bool Same(const Cell& a, const Cell& b) { return a.c == b.c && a.style == b.style; }

// The file shows every annotation (colour and underline as <span>): new text takes them all
// from what was written.
json::object FreshTextItem(std::string_view content, const json::object& edited) {
  const json::object* a = ObjectAt(edited, "annotations");
  json::object annotations;
  annotations["bold"] = FlagAt(a, "bold");
  annotations["italic"] = FlagAt(a, "italic");
  annotations["strikethrough"] = FlagAt(a, "strikethrough");
  annotations["underline"] = FlagAt(a, "underline");
  annotations["code"] = FlagAt(a, "code");
  const std::string_view color = StringAt(a, "color");
  annotations["color"] = color.empty() ? std::string_view("default") : color;
  json::object text;
  text["content"] = content;
  const std::string_view link = LinkOf(edited);
  if (link.empty()) {
    text["link"] = nullptr;
  } else {
    text["link"] = json::object{{"url", link}};
  }
  json::object item;
  item["type"] = "text";
  item["text"] = std::move(text);
  item["annotations"] = std::move(annotations);
  return item;
}

}  // namespace

json::object WritableMention(const json::object& fetched) {
  std::string kind(StringAt(&fetched, "type"));
  if (kind.empty()) {
    for (const auto& [key, value] : fetched) {
      if (value.is_object()) kind = key;
    }
  }
  const json::value* member = fetched.if_contains(kind);
  if (member == nullptr) return fetched;
  json::object mention;
  // What a mention names, it names by id; the rest of the object is the service's to fill.
  const json::object* named = member->if_object();
  const json::value* id = named != nullptr ? named->if_contains("id") : nullptr;
  if (id != nullptr &&
      (kind == "user" || kind == "page" || kind == "database" || kind == "custom_emoji")) {
    mention[kind] = json::object{{"id", *id}};
  } else {
    mention[kind] = *member;  // a date, a template mention: as they were
  }
  return mention;
}

json::object WritableRichTextItem(const json::object& fetched) {
  // Only the members a request item has: what else a fetched or parsed item holds
  // (`plain_text`, `href`, the name of a mention) is the service's to fill in.
  json::object item;
  const json::object* mention = ObjectAt(fetched, "mention");
  if (mention != nullptr && IsMention(fetched)) {
    json::object writable = WritableMention(*mention);
    if (const json::object* preview = ObjectAt(writable, "link_preview")) {
      // A link preview cannot be written: the address stays, as a link.
      const std::string_view url = StringAt(preview, "url");
      std::string_view shown = StringAt(&fetched, "plain_text");
      if (shown.empty()) shown = url;
      item["type"] = "text";
      item["text"] = json::object{{"content", shown}, {"link", json::object{{"url", url}}}};
    } else {
      item["type"] = "mention";
      item["mention"] = std::move(writable);
    }
  } else if (IsEquation(fetched)) {
    item["type"] = "equation";
    item["equation"] =
        json::object{{"expression", StringAt(ObjectAt(fetched, "equation"), "expression")}};
  } else if (const json::object* text = ObjectAt(fetched, "text")) {
    json::object written{{"content", StringAt(text, "content")}};
    if (const json::value* link = text->if_contains("link")) {
      const json::object* target = link->if_object();
      written["link"] = target != nullptr && target->contains("url")
                            ? json::value(json::object{{"url", target->at("url")}})
                            : json::value(nullptr);
    }
    if (const json::value* type = fetched.if_contains("type")) item["type"] = *type;
    item["text"] = std::move(written);
  } else {
    item = fetched;  // not a kind this program knows: as it came, less what only replies hold
    item.erase("plain_text");
    item.erase("href");
    return item;
  }
  if (const json::object* given = ObjectAt(fetched, "annotations")) {
    json::object annotations;
    for (const char* key : {"bold", "italic", "strikethrough", "underline", "code", "color"}) {
      if (const json::value* v = given->if_contains(key)) annotations[key] = *v;
    }
    item["annotations"] = std::move(annotations);
  }
  return item;
}

json::array MergeRichText(const json::array& held, const json::array& held_as_read,
                          const json::array& edited) {
  StyleTable styles;
  std::vector<Cell> old_cells = Cells(held, styles);
  // The look the file gave each held character, when the round trip kept the text as it is.
  std::vector<Cell> read_cells = Cells(held_as_read, styles);
  bool same_text = read_cells.size() == old_cells.size();
  for (std::size_t i = 0; same_text && i < old_cells.size(); ++i) {
    same_text = read_cells[i].c == old_cells[i].c;
  }
  if (same_text) {
    for (std::size_t i = 0; i < old_cells.size(); ++i) old_cells[i].style = read_cells[i].style;
  }
  const std::vector<Cell> new_cells = Cells(edited, styles);

  std::vector<int> old_to_new, new_to_old;
  MatchSequences(
      old_cells.size(), new_cells.size(),
      [&](std::size_t i, std::size_t j) { return Same(old_cells[i], new_cells[j]); },
      kMaxCompareCells, old_to_new, new_to_old);

  // An old item is kept whole when all of its characters stay, side by side.
  std::vector<int> first_cell(held.size(), -1), cell_count(held.size(), 0);
  std::vector<bool> intact(held.size(), true);
  for (std::size_t i = 0; i < old_cells.size(); ++i) {
    const int k = old_cells[i].item;
    if (first_cell[k] < 0) first_cell[k] = static_cast<int>(i);
    ++cell_count[k];
    if (old_to_new[i] < 0 ||
        (i > static_cast<std::size_t>(first_cell[k]) && old_to_new[i] != old_to_new[i - 1] + 1)) {
      intact[k] = false;
    }
  }
  // The held item whose colour and underline each new character takes: the one it stays
  // from, else the nearest before it, else the nearest after it.
  std::vector<int> inherit(new_cells.size(), -1);
  int carry = -1;
  for (std::size_t j = 0; j < new_cells.size(); ++j) {
    if (new_to_old[j] >= 0) carry = old_cells[new_to_old[j]].item;
    inherit[j] = carry;
  }
  carry = -1;
  for (std::size_t j = new_cells.size(); j-- > 0;) {
    if (new_to_old[j] >= 0) carry = old_cells[new_to_old[j]].item;
    if (inherit[j] < 0) inherit[j] = carry;
  }

  json::array out;
  auto starts_intact = [&](std::size_t j) {
    const int i = new_to_old[j];
    if (i < 0) return false;
    const int k = old_cells[i].item;
    return intact[k] && first_cell[k] == i;
  };
  for (std::size_t j = 0; j < new_cells.size();) {
    if (starts_intact(j)) {
      const int k = old_cells[new_to_old[j]].item;
      out.emplace_back(WritableRichTextItem(held[k].get_object()));
      j += static_cast<std::size_t>(cell_count[k]);
      continue;
    }
    const int item = new_cells[j].item;
    const json::object& source = edited[item].get_object();
    if (IsEquation(source) || IsMention(source)) {
      out.emplace_back(IsMention(source) ? WritableRichTextItem(source) : json::object(source));
      while (j < new_cells.size() && new_cells[j].item == item) ++j;
      continue;
    }
    const int from = inherit[j];
    const std::uint32_t begin = new_cells[j].off;
    std::uint32_t end = begin + new_cells[j].len;
    for (++j; j < new_cells.size() && new_cells[j].item == item && inherit[j] == from &&
              !starts_intact(j);
         ++j) {
      end = new_cells[j].off + new_cells[j].len;
    }
    const std::string_view text = ItemText(source).substr(begin, end - begin);
    for (const std::string& piece : util::SplitUtf16(text)) {
      out.emplace_back(FreshTextItem(piece, source));
    }
  }
  return out;
}

}  // namespace quillet::content
