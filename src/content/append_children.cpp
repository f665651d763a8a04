/*
 * Appends blocks to a parent through PATCH requests on its children, split into batches that the
 * service accepts. AppendChildren splits by the number of blocks and sends each as it is, while
 * AppendBlockTree also cuts off children that cannot travel inline and appends them to the created
 * block by the id in the reply. Batches go one at a time in order, because with an `after`
 * position each continues behind the last block of the previous reply. CheckBlockLimits sends
 * nothing and neither append calls it, so a caller that wants oversized content refused before a
 * write must run it first.
 */
#include "content/append_children.h"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <string>
#include <utility>
#include <vector>

#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// The id of the last block a children reply lists: where the next batch continues.
std::string LastCreatedId(const json::object& reply) {
  // A reply of any other shape gives an empty string, which the callers treat as an error when
  // another batch has to follow.
  const json::value* results = reply.if_contains("results");
  if (results == nullptr || !results->is_array() || results->get_array().empty()) return {};
  const json::object* last = results->get_array().back().if_object();
  if (last == nullptr) return {};
  const json::value* id = last->if_contains("id");
  return id != nullptr && id->is_string() ? std::string(id->get_string()) : std::string();
}

}  // namespace

void PutAppendPosition(const client::Client& c, json::object& body, std::string_view after_id) {
  // The two forms say the same thing to different API versions: a bare `after` id, or a `position`
  // object for the latest one.
  if (!c.SpeaksLatest()) {
    body["after"] = after_id;
    return;
  }
  body["position"] =
      json::object{{"type", "after_block"}, {"after_block", json::object{{"id", after_id}}}};
}

// Takes no client and writes the `position` form whatever version is spoken.
void PutStartPosition(json::object& body) { body["position"] = json::object{{"type", "start"}}; }

// Returns one reply covering all batches. A null `after` sends no position at all; otherwise the
// first batch goes behind that block and later ones behind what was just created. An error in a
// later batch leaves the earlier ones written.
Result<std::string> AppendChildren(client::Client& c, std::string_view parent_id,
                                   const json::array& blocks, const std::string_view* after) {
  const std::string path = "/v1/blocks/" + util::PathEscape(parent_id) + "/children";
  std::string position = after != nullptr ? std::string(*after) : std::string();
  json::object merged;
  json::array created;
  std::size_t sent = 0;
  // The body runs at least once, so an empty list still sends one request and has a reply to
  // return.
  do {
    // The last batch takes what is left: were the limit 100, 250 blocks would go as 100, 100 and
    // 50.
    const std::size_t count = std::min(kMaxChildrenPerRequest, blocks.size() - sent);
    json::object body;
    // The batch must be filled before a position is added to `body`: inserting another key may
    // move the object's members and leave this reference dangling.
    json::array& batch = body["children"].emplace_array();
    batch.reserve(count);
    for (std::size_t i = 0; i < count; ++i) batch.push_back(blocks[sent + i]);
    if (after != nullptr) PutAppendPosition(c, body, position);
    auto reply = c.Patch(path, body);
    if (!reply) return std::unexpected(reply.error());
    sent += count;
    // True just when the first request held everything; its reply then goes back as received,
    // without being parsed and written anew.
    if (sent == blocks.size() && sent <= kMaxChildrenPerRequest) return std::move(*reply);
    auto decoded = client::DecodeObject(*reply);
    if (!decoded) return Fail("parse response: " + decoded.error().message());
    if (after != nullptr && sent < blocks.size()) {
      position = LastCreatedId(*decoded);
      // Without it the next batch would land at the end of the parent, out of order.
      if (position.empty()) {
        return Fail("reply lists no created block to continue after (" + std::to_string(sent) +
                    " of " + std::to_string(blocks.size()) + " blocks written)");
      }
    }
    // The blocks are moved out here, so the position has to be read from the reply before this.
    if (json::value* results = decoded->if_contains("results"); results && results->is_array()) {
      for (json::value& block : results->get_array()) created.emplace_back(std::move(block));
    }
    // Fields other than `results` come from the last reply; `results` is replaced after the loop
    // by the blocks of all batches.
    merged = std::move(*decoded);
  } while (sent < blocks.size());
  merged["results"] = std::move(created);
  return json::serialize(merged);
}

}  // namespace quillet::content

namespace quillet::content {

namespace {

// Bounds rich-text items in CheckRichText and also the children Prepare leaves inline.
constexpr std::size_t kMaxItemsPerArray = 100;
// Counted in UTF-16 units, whereas the URL and expression limits below are compared with lengths
// in bytes.
constexpr std::size_t kMaxTextUnits = 2000;
constexpr std::size_t kMaxUrlLength = 2000;
constexpr std::size_t kMaxExpressionLength = 1000;
constexpr std::size_t kMaxBlocksPerRequest = 1000;
// The service refuses bodies over 500 KB; stay clear of it.
constexpr std::size_t kMaxBatchBytes = 400 * 1024;

// Counts the bytes that start a character and skips continuation bytes (10xxxxxx). A lead byte
// from 0xF0 up starts a four-byte character, which UTF-16 stores as two units: a two-byte "é" adds
// 1, a four-byte emoji adds 2.
std::size_t Utf16Units(std::string_view s) {
  std::size_t units = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// Children sit inside the member named after the block's type: with type "toggle" they are at
// block["toggle"]["children"]. Any missing or differently shaped step gives nullptr.
json::array* ChildrenOf(json::object& block) {
  const json::value* type = block.if_contains("type");
  if (type == nullptr || !type->is_string()) return nullptr;
  json::value* member = block.if_contains(type->get_string());
  if (member == nullptr || !member->is_object()) return nullptr;
  json::value* kids = member->get_object().if_contains("children");
  return kids != nullptr ? kids->if_array() : nullptr;
}

// The cast is just for sharing the lookup, which changes nothing; the result is const again.
const json::array* ChildrenOf(const json::object& block) {
  return ChildrenOf(const_cast<json::object&>(block));
}

std::string Where(std::size_t number, std::string_view type) {
  return "block " + std::to_string(number) + " (" + std::string(type) + ")";
}

// A value of an unexpected shape passes unchecked; what is measured here is size, not form.
Result<void> CheckRichText(const json::value& rich, const std::string& where) {
  if (!rich.is_array()) return {};
  const json::array& items = rich.get_array();
  if (items.size() > kMaxItemsPerArray) {
    return Fail(where + ": " + std::to_string(items.size()) +
                " rich-text items; the service takes at most 100 (simplify its formatting or "
                "split it)");
  }
  for (const json::value& element : items) {
    const json::object* item = element.if_object();
    if (item == nullptr) continue;
    if (const json::value* text = item->if_contains("text"); text && text->is_object()) {
      const json::value* content = text->get_object().if_contains("content");
      if (content != nullptr && content->is_string() &&
          Utf16Units(content->get_string()) > kMaxTextUnits) {
        return Fail(where + ": a text item over 2000 characters");
      }
      const json::value* link = text->get_object().if_contains("link");
      if (link != nullptr && link->is_object()) {
        const json::value* url = link->get_object().if_contains("url");
        if (url != nullptr && url->is_string() && url->get_string().size() > kMaxUrlLength) {
          return Fail(where + ": a link over 2000 characters");
        }
      }
    }
    if (const json::value* eq = item->if_contains("equation"); eq && eq->is_object()) {
      const json::value* expr = eq->get_object().if_contains("expression");
      if (expr != nullptr && expr->is_string() &&
          expr->get_string().size() > kMaxExpressionLength) {
        return Fail(where + ": an equation over 1000 characters");
      }
    }
  }
  return {};
}

// `number` runs through the recursion by reference, counting blocks from 1 in reading order,
// parents before their children: a block with two children followed by another block gives 1, 2, 3
// and 4. The first limit exceeded ends the walk.
Result<void> CheckTree(const json::array& blocks, std::size_t& number) {
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    if (block == nullptr) continue;
    // Counted before the type is looked at, so a block skipped below still takes a number and
    // those after it keep their place.
    ++number;
    const json::value* type_value = block->if_contains("type");
    if (type_value == nullptr || !type_value->is_string()) continue;
    const std::string_view type = type_value->get_string();
    const json::value* member_value = block->if_contains(type);
    if (member_value == nullptr || !member_value->is_object()) continue;
    const json::object& member = member_value->get_object();
    const std::string where = Where(number, type);
    for (std::string_view key : {"rich_text", "caption"}) {
      if (const json::value* rich = member.if_contains(key)) {
        if (auto ok = CheckRichText(*rich, where); !ok) return ok;
      }
    }
    if (const json::value* cells = member.if_contains("cells"); cells && cells->is_array()) {
      // Each cell is a rich-text array of its own, so the item limit applies per cell and not to
      // the row.
      for (const json::value& cell : cells->get_array()) {
        if (auto ok = CheckRichText(cell, where); !ok) return ok;
      }
    }
    if (const json::value* expr = member.if_contains("expression");
        expr && expr->is_string() && expr->get_string().size() > kMaxExpressionLength) {
      return Fail(where + ": an equation over 1000 characters");
    }
    if (const json::value* external = member.if_contains("external");
        external && external->is_object()) {
      const json::value* url = external->get_object().if_contains("url");
      if (url != nullptr && url->is_string() && url->get_string().size() > kMaxUrlLength) {
        return Fail(where + ": a URL over 2000 characters");
      }
    }
    if (const json::array* kids = ChildrenOf(*block)) {
      if (auto ok = CheckTree(*kids, number); !ok) return ok;
    }
  }
  return {};
}

// One block as a request carries it: its children inline when they fit (at most 100, none
// with children of its own), the rest left for follow-up appends to the created block.
struct Prepared {
  json::object block;
  json::array later;      // children appended after the block exists
  // Added up against kMaxBlocksPerRequest and, once sent, to the writer's tally.
  std::size_t count = 1;  // blocks in `block`, inline children included
  std::size_t bytes = 0;
};

// Works on a copy, so the caller's tree stays whole. With 130 children that have none of their
// own, 100 stay inline, 30 go to `later` and `count` is 101; if one of them has children, all 130
// go to `later` and `count` is 1.
Prepared Prepare(const json::object& source) {
  Prepared p;
  p.block = source;
  json::array* kids = ChildrenOf(p.block);
  if (kids != nullptr) {
    // One child with children of its own sends the whole list to `later`. Append reads just the
    // ids of a batch's own blocks from the reply, so such a child must be sent as one of those to
    // be given its children.
    bool flat = true;
    for (const json::value& kid : *kids) {
      if (const json::object* k = kid.if_object();
          k && ChildrenOf(*k) && !ChildrenOf(*k)->empty()) {
        flat = false;
        break;
      }
    }
    const std::size_t inline_count = flat ? std::min(kids->size(), kMaxItemsPerArray) : 0;
    // Copy the tail before erasing it; `kids` points into p.block, not into `source`.
    for (std::size_t i = inline_count; i < kids->size(); ++i) p.later.push_back((*kids)[i]);
    kids->erase(kids->begin() + static_cast<std::ptrdiff_t>(inline_count), kids->end());
    p.count += inline_count;
    // An emptied list loses its key too, so the request carries no empty `children` array.
    if (kids->empty()) {
      const std::string_view type = p.block.at("type").get_string();
      p.block.at(type).get_object().erase("children");
    }
  }
  // Measured after the cut, so it is the size this block adds to a request.
  p.bytes = json::serialize(p.block).size();
  return p;
}

// One writer serves one whole tree: nested appends share `written_`, so an error at any depth
// reports progress against the total.
class TreeWriter {
 public:
  TreeWriter(client::Client& c, std::size_t total) : c_(c), total_(total) {}

  // Sends `blocks` in batches and gives each created block its `later` children before the next
  // batch goes out. Without `keep_reply`, as for nested calls, the result is an empty string and
  // means success.
  Result<std::string> Append(std::string_view parent_id, const json::array& blocks,
                             const std::string_view* after, bool keep_reply) {
    const std::string path = "/v1/blocks/" + util::PathEscape(parent_id) + "/children";
    std::string position = after != nullptr ? std::string(*after) : std::string();
    std::vector<Prepared> prepared;
    prepared.reserve(blocks.size());
    for (const json::value& element : blocks) {
      // Elements that are not objects are dropped, so from here on indexes refer to `prepared` and
      // not to `blocks`.
      if (const json::object* block = element.if_object()) prepared.push_back(Prepare(*block));
    }
    json::object merged;
    json::array created;
    std::size_t next = 0;
    do {
      std::size_t end = next, count = 0, bytes = 0;
      while (end < prepared.size() && end - next < kMaxChildrenPerRequest &&
             (end == next || (count + prepared[end].count <= kMaxBlocksPerRequest &&
                              bytes + prepared[end].bytes <= kMaxBatchBytes))) {
        count += prepared[end].count;
        bytes += prepared[end].bytes;
        ++end;
      }
      json::object body;
      json::array& batch = body["children"].emplace_array();
      batch.reserve(end - next);
      // As in AppendChildren, the batch is complete before a position is added to `body`.
      for (std::size_t i = next; i < end; ++i) batch.push_back(prepared[i].block);
      if (after != nullptr) PutAppendPosition(c_, body, position);
      auto reply = c_.Patch(path, body);
      if (!reply) return Failed(reply.error());
      // Counted once the request has succeeded, so a failed batch is not in the tally.
      written_ += count;
      bool follow_ups = false;
      for (std::size_t i = next; i < end; ++i)
        follow_ups = follow_ups || !prepared[i].later.empty();
      // One request did it all: its reply as the service sent it.
      if (next == 0 && end == prepared.size() && !follow_ups) {
        return keep_reply ? std::move(*reply) : std::string();
      }
      auto decoded = client::DecodeObject(*reply);
      if (!decoded) return Failed(Error("parse response: " + decoded.error().message()));
      const json::value* results = decoded->if_contains("results");
      const json::array* made = results != nullptr ? results->if_array() : nullptr;
      for (std::size_t i = next; i < end; ++i) {
        if (prepared[i].later.empty()) continue;
        // Created blocks are matched to sent ones by place: the reply is taken to list them in the
        // order of the batch. A shorter list gives nullptr and ends in the error below.
        const json::object* block =
            made != nullptr && i - next < made->size() ? (*made)[i - next].if_object() : nullptr;
        const json::value* id = block != nullptr ? block->if_contains("id") : nullptr;
        if (id == nullptr || !id->is_string()) {
          return Failed(Error("reply lists no created block to add children to"));
        }
        // With no position the children land at the end of the new block, behind those sent
        // inline, which keeps their order: 30 follow the first 100.
        auto nested = Append(id->get_string(), prepared[i].later, nullptr, false);
        // Passed on as it is, because the nested call has already added the tally to the message.
        if (!nested) return std::unexpected(nested.error());
      }
      if (after != nullptr && end < prepared.size()) {
        position = LastCreatedId(*decoded);
        if (position.empty())
          return Failed(Error("reply lists no created block to continue after"));
      }
      if (keep_reply) {
        if (json::value* r = decoded->if_contains("results"); r && r->is_array()) {
          // Moving the blocks out must wait until the ids and the position have been read, since
          // both come from `decoded`.
          for (json::value& block : r->get_array()) created.emplace_back(std::move(block));
        }
        merged = std::move(*decoded);
      }
      next = end;
    } while (next < prepared.size());
    if (!keep_reply) return std::string();
    merged["results"] = std::move(created);
    return json::serialize(merged);
  }

 private:
  std::unexpected<Error> Failed(const Error& e) {
    // Nothing was written, so the error needs no tally. Otherwise the message gains one, such as
    // "(120 of 300 blocks written)".
    if (written_ == 0) return std::unexpected(e);
    // WithMessage keeps the kind, the facts and whether the write is ambiguous.
    return std::unexpected(e.WithMessage(e.message() + " (" + std::to_string(written_) + " of " +
                                         std::to_string(total_) + " blocks written)"));
  }

  // Held by reference, so the client must outlive the writer.
  client::Client& c_;
  std::size_t total_;
  std::size_t written_ = 0;
};

}  // namespace

Result<void> CheckBlockLimits(const json::array& blocks) {
  std::size_t number = 0;
  return CheckTree(blocks, number);
}

// Counts blocks at every depth and skips elements that are not objects; gives AppendBlockTree the
// total for its error messages.
std::size_t CountBlocks(const json::array& blocks) {
  std::size_t n = 0;
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    if (block == nullptr) continue;
    ++n;
    if (const json::array* kids = ChildrenOf(*block)) n += CountBlocks(*kids);
  }
  return n;
}

// Uses the same Prepare and limits as TreeWriter, so true means the tree goes out in one request.
// It returns false as soon as a block has children left for a follow-up.
bool FitsOneRequest(const json::array& blocks) {
  if (blocks.size() > kMaxChildrenPerRequest) return false;
  std::size_t total = 0, bytes = 0;
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    if (block == nullptr) continue;
    Prepared p = Prepare(*block);
    if (!p.later.empty()) return false;
    total += p.count;
    bytes += p.bytes;
  }
  return total <= kMaxBlocksPerRequest && bytes <= kMaxBatchBytes;
}

// Asks the writer to keep the replies, so the result lists the blocks created directly under
// `parent_id`; those added by follow-up appends are not in it.
Result<std::string> AppendBlockTree(client::Client& c, std::string_view parent_id,
                                    const json::array& blocks, const std::string_view* after) {
  TreeWriter writer(c, CountBlocks(blocks));
  return writer.Append(parent_id, blocks, after, true);
}

}  // namespace quillet::content
