/*
 * Plays the block service against a tree held in memory. Blocks sit flat in `nodes_`, keyed by id,
 * and each node names its parent and its ordered children, so the tree is walked by looking ids
 * up. A test seeds the tree, adds faults and then calls `Serve`; from there each routed request
 * goes through `Answer`, which picks a fault, runs the matching handler and may replace the reply.
 * `mu_` guards the state shared by tests and requests: the handlers and their helpers run under
 * the lock `Answer` took and must not lock again, as the mutex is not recursive.
 */
#include "support/block_store_fake.h"

#include <algorithm>
#include <boost/json.hpp>
#include <cstdio>

namespace quillet::testing {

namespace json = boost::json;

namespace {

// Serves both as the page size when a request names none and as the most children one append may
// carry, at the top or inside a sent block: 100 pass, 101 are refused.
constexpr std::size_t kMaxChildren = 100;

// Walks the pairs between the '&' signs and returns the first match as it stands, without
// percent-decoding. In "page_size=2&start_cursor=ab" the first pair ends at 11, so the search goes
// on at 12 and finds "ab". An absent key and an empty value look the same to the caller.
std::string QueryValue(const std::string& query, const std::string& key) {
  std::size_t at = 0;
  while (at < query.size()) {
    std::size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    // The "=" belongs to the comparison, or a key would also match a longer one that starts with
    // it.
    if (pair.starts_with(key + "=")) return pair.substr(key.size() + 1);
    // For the last pair `end` is the size of the query, so this steps past it and ends the loop.
    at = end + 1;
  }
  return {};
}

// Joins the `text.content` of the items with nothing between them. Null, a value that is no array
// and items without such text add nothing rather than fail, so a block type without rich text
// reads as empty.
std::string PlainText(const json::value* rich) {
  std::string out;
  if (rich == nullptr || !rich->is_array()) return out;
  for (const json::value& item : rich->get_array()) {
    const json::object* o = item.if_object();
    if (o == nullptr) continue;
    if (const json::value* t = o->if_contains("text"); t && t->is_object()) {
      if (const json::value* c = t->get_object().if_contains("content"); c && c->is_string()) {
        out += c->get_string();
      }
    }
  }
  return out;
}

}  // namespace

// The fixed part is 26 digits and the number fills the other six, which with the closing zero is
// the 33 bytes of the buffer. The mask holds the number to six digits. Made(26) ends in
// "c000001a".
std::string BlockStore::Made(int n) {
  char buffer[33];
  std::snprintf(buffer, sizeof buffer, "000000000000000000000000c0%06x",
                static_cast<unsigned>(n) & 0xffffffu);
  return buffer;
}

void BlockStore::AddPage(const std::string& id) {
  std::lock_guard<std::mutex> lock(mu_);
  // Only the page flag and the block are set, so children already put under this id stay.
  Node& node = nodes_[id];
  node.page = true;
  node.block = {{"object", "page"}, {"id", id}};
}

// Sets "id" in the block itself as well as in the key, because answers are built from the stored
// block. Add an id only once: each call puts another entry in the parent's list.
void BlockStore::Add(const std::string& parent, const std::string& id, json::object block) {
  std::lock_guard<std::mutex> lock(mu_);
  block["id"] = id;
  Node& node = nodes_[id];
  node.parent = parent;
  node.block = std::move(block);
  nodes_[parent].children.push_back(id);
}

// Gives the text both as `text.content`, which `Text` reads back, and as `plain_text`, as in an
// answer of the service. It takes no lock, since `Add` does.
void BlockStore::AddParagraph(const std::string& parent, const std::string& id,
                              const std::string& text) {
  json::object member{
      {"rich_text", json::array{json::object{{"type", "text"},
                                             {"text", {{"content", text}, {"link", nullptr}}},
                                             {"plain_text", text}}}}};
  Add(parent, id, {{"object", "block"}, {"type", "paragraph"}, {"paragraph", std::move(member)}});
}

void BlockStore::AddFault(Fault fault) {
  std::lock_guard<std::mutex> lock(mu_);
  faults_.push_back(std::move(fault));
}

// The four routes share one handler, and `Answer` works out the operation again from method and
// path, so faults are matched in a single place. The handler holds `this`: the store must outlive
// every request the fake still answers.
void BlockStore::ServeId(const std::string& id) {
  auto answer = [this](const RecordedRequest& rq) { return Answer(rq); };
  fake_.OnCall("GET", "/v1/blocks/" + id, answer).Repeatedly();
  fake_.OnCall("GET", "/v1/blocks/" + id + "/children", answer).Repeatedly();
  fake_.OnCall("PATCH", "/v1/blocks/" + id + "/children", answer).Repeatedly();
  fake_.OnCall("DELETE", "/v1/blocks/" + id, answer).Repeatedly();
}

void BlockStore::Serve(int spare) {
  fake_.SkipVerify();
  std::vector<std::string> ids;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The ids are copied first so that the lock is released before the calls into the fake.
    for (const auto& [id, node] : nodes_) ids.push_back(id);
  }
  for (const std::string& id : ids) ServeId(id);
  // Counts from 1, as `NextId` does. With 16 spare ids the 17th block created is still stored, but
  // requests for it reach no route; the same goes for blocks added after this call.
  for (int n = 1; n <= spare; ++n) ServeId(Made(n));
}

std::vector<std::string> BlockStore::Children(const std::string& parent) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> out;
  auto it = nodes_.find(parent);
  if (it == nodes_.end()) return out;
  for (const std::string& id : it->second.children) {
    // Archived blocks keep their place in the parent's list, so each reader has to pass over them.
    if (!nodes_.at(id).archived) out.push_back(id);
  }
  return out;
}

// False for an unknown id too, so a test that means "still there" needs `Exists` as well. Only the
// block's own flag counts, not that of a block above it.
bool BlockStore::Archived(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = nodes_.find(id);
  return it != nodes_.end() && it->second.archived;
}

bool BlockStore::Exists(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mu_);
  return nodes_.contains(id);
}

std::string BlockStore::Type(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = nodes_.find(id);
  // Pages are stored without a "type", so they give the empty string just as unknown ids do.
  if (it == nodes_.end() || !it->second.block.contains("type")) return {};
  return std::string(it->second.block.at("type").as_string());
}

std::string BlockStore::Text(const std::string& id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = nodes_.find(id);
  if (it == nodes_.end() || !it->second.block.contains("type")) return {};
  const json::object& block = it->second.block;
  // The value of "type" is also the name of the member that holds the content: a "paragraph" block
  // keeps it under "paragraph".
  const json::object& member = block.at(block.at("type").as_string()).as_object();
  if (const json::value* cells = member.if_contains("cells"); cells && cells->is_array()) {
    std::string out;
    for (const json::value& cell : cells->get_array()) {
      out += (out.empty() ? "" : "|") + PlainText(&cell);
    }
    return out;
  }
  return PlainText(member.if_contains("rich_text"));
}

// Refusals come first, as "400 bad cursor …", then the fake's unmatched requests, as method and
// target. The 404 of `GetBlock` is not among them, nor are answers made by a fault.
std::vector<std::string> BlockStore::Unexpected() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> out = unexpected_;
  for (const RecordedRequest& rq : fake_.Unmatched()) out.push_back(rq.method + " " + rq.target);
  return out;
}

// Raised before use, so the first block gets Made(1). The counter never goes back, so deleting a
// block does not free its id.
std::string BlockStore::NextId() { return Made(++made_); }

Reply BlockStore::Refuse(int status, const std::string& code, const std::string& message) {
  unexpected_.push_back(std::to_string(status) + " " + message);
  Reply r;
  r.status = status;
  r.body = json::serialize(
      json::object{{"object", "error"}, {"status", status}, {"code", code}, {"message", message}});
  return r;
}

// Works on a copy and fills in what depends on the rest of the tree, so the stored block never
// goes stale. Needs a node whose parent is known: a page has none, and `at` would throw.
// `has_children` counts live children only and turns false once the last one is deleted.
json::object BlockStore::Shown(const std::string& id) const {
  const Node& node = nodes_.at(id);
  json::object out = node.block;
  const Node& parent = nodes_.at(node.parent);
  out["parent"] = parent.page ? json::object{{"type", "page_id"}, {"page_id", node.parent}}
                              : json::object{{"type", "block_id"}, {"block_id", node.parent}};
  bool has_children = false;
  for (const std::string& child : node.children) has_children |= !nodes_.at(child).archived;
  out["has_children"] = has_children;
  out["archived"] = node.archived;
  out["in_trash"] = node.archived;
  return out;
}

Reply BlockStore::Answer(const RecordedRequest& rq) {
  std::lock_guard<std::mutex> lock(mu_);
  const Fault* fault = nullptr;
  for (Fault& f : faults_) {
    // Used-up faults stay in the list with `times` at 0 and are passed over here.
    if (f.method != rq.method || f.path != rq.path || f.times == 0) continue;
    // With skip 1 and times 2, the first matching request goes by, the second and third get the
    // fault and the fourth is answered normally. A request skipped here may still be taken by a
    // later fault. Once one is taken the search stops, so later faults do not count that request.
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    --f.times;
    fault = &f;
    break;
  }
  // Returns before any handler runs: the tree stays as it was and `also_paragraph` is not added
  // either.
  if (fault != nullptr && !fault->apply) {
    Reply r;
    r.status = fault->status;
    r.body = fault->body.empty() ? "<html><body>Bad gateway</body></html>" : fault->body;
    return r;
  }
  const std::string prefix = "/v1/blocks/";
  std::string rest = rq.path.substr(prefix.size());
  const bool children = rest.ends_with("/children");
  // "/v1/blocks/ab/children" leaves "ab" in `rest`.
  if (children) rest.resize(rest.size() - std::string("/children").size());
  Reply reply;
  if (rq.method == "GET") {
    reply = children ? GetChildren(rest, rq.query) : GetBlock(rest);
  } else if (rq.method == "PATCH" && children) {
    reply = AppendChildren(rest, rq.Json());
  } else if (rq.method == "DELETE" && !children) {
    reply = DeleteBlock(rest);
  } else {
    reply = Refuse(400, "invalid_request", "unexpected " + rq.method + " " + rq.path);
  }
  // Runs after the write, so the foreign paragraph stands at the very end of the parent and takes
  // the next id: after an append of two blocks as Made(1) and Made(2) it is Made(3).
  if (fault != nullptr && !fault->also_paragraph.empty()) {
    const std::string& text = fault->also_paragraph;
    json::object member{
        {"rich_text", json::array{json::object{{"type", "text"},
                                               {"text", {{"content", text}, {"link", nullptr}}},
                                               {"plain_text", text}}}}};
    std::vector<std::string>& kids = nodes_.at(rest).children;
    Create(rest, {{"type", "paragraph"}, {"paragraph", std::move(member)}}, kids, kids.size());
  }
  // Replaces the handler's reply after the change was made, so the caller does not learn the new
  // ids. A refusal hidden this way is still listed in `unexpected_`.
  if (fault != nullptr) {
    reply.status = fault->status;
    reply.body = fault->body.empty() ? "<html><body>Bad gateway</body></html>" : fault->body;
  }
  return reply;
}

// An archived block is still found and shown as archived; a page asked for as a block is a 404.
// The reply is built here and not by `Refuse`, so looking for a block that is not there does not
// count as unexpected.
Reply BlockStore::GetBlock(const std::string& id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end() || it->second.page) {
    Reply r;
    r.status = 404;
    r.body =
        R"({"object":"error","status":404,"code":"object_not_found","message":"Could not find block with ID: )" +
        id + "\"}";
    return r;
  }
  Reply r;
  r.body = json::serialize(Shown(id));
  return r;
}

Reply BlockStore::GetChildren(const std::string& id, const std::string& query) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return Refuse(404, "object_not_found", "no block " + id);
  std::vector<std::string> live;
  for (const std::string& child : it->second.children) {
    if (!nodes_.at(child).archived) live.push_back(child);
  }
  std::size_t size = kMaxChildren;
  if (const std::string p = QueryValue(query, "page_size"); !p.empty()) size = std::stoul(p);
  std::size_t start = 0;
  // The cursor is the id of the first child of the next page. With five live children and
  // page_size 2 the pages start at 0, 2 and 4, and the last has a null cursor. A child archived
  // between two pages is no longer in `live`, so its cursor is refused.
  if (const std::string cursor = QueryValue(query, "start_cursor"); !cursor.empty()) {
    auto at = std::find(live.begin(), live.end(), cursor);
    if (at == live.end()) return Refuse(400, "validation_error", "bad cursor " + cursor);
    start = static_cast<std::size_t>(at - live.begin());
  }
  json::array results;
  const std::size_t end = std::min(live.size(), start + size);
  for (std::size_t i = start; i < end; ++i) results.push_back(Shown(live[i]));
  json::object list{{"object", "list"}, {"results", std::move(results)}};
  list["has_more"] = end < live.size();
  list["next_cursor"] = end < live.size() ? json::value(live[end]) : json::value(nullptr);
  Reply r;
  r.body = json::serialize(list);
  return r;
}

// Stores the block, puts its id into `into` at `at` (at most the list's size), then does the same
// for its inline children. Ids are given parent first: a block with two children becomes Made(1),
// they Made(2) and Made(3).
std::string BlockStore::Create(const std::string& parent, const json::object& block,
                               std::vector<std::string>& into, std::size_t at) {
  const std::string id = NextId();
  json::object stored = block;
  const std::string type(stored.at("type").as_string());
  json::array inline_children;
  if (json::value* member = stored.if_contains(type); member && member->is_object()) {
    if (json::value* kids = member->get_object().if_contains("children")) {
      // Copied before the erase, which destroys what `kids` points to.
      inline_children = kids->as_array();
      member->get_object().erase("children");
    }
  }
  stored["id"] = id;
  stored["object"] = "block";
  Node node;
  node.parent = parent;
  node.block = std::move(stored);
  nodes_[id] = std::move(node);
  into.insert(into.begin() + static_cast<std::ptrdiff_t>(at), id);
  for (const json::value& kid : inline_children) {
    // The node has to be in the map by now, since its own list is filled here. The reference
    // survives the nodes added further down because a std::map does not move its elements.
    std::vector<std::string>& kids = nodes_[id].children;
    Create(id, kid.as_object(), kids, kids.size());
  }
  return id;
}

// Makes every check before the first `Create`, so a refused request changes nothing and uses up no
// ids.
Reply BlockStore::AppendChildren(const std::string& id, const json::value& body) {
  auto it = nodes_.find(id);
  if (it == nodes_.end() || it->second.archived) {
    return Refuse(404, "object_not_found", "no live block " + id);
  }
  const json::array& sent = body.at("children").as_array();
  if (sent.size() > kMaxChildren) {
    return Refuse(400, "validation_error", "body.children.length should be ≤ 100");
  }
  for (const json::value& child : sent) {
    const json::object& o = child.as_object();
    const json::value& member = o.at(o.at("type").as_string());
    if (const json::value* kids = member.as_object().if_contains("children");
        kids && kids->as_array().size() > kMaxChildren) {
      return Refuse(400, "validation_error", "children.length should be ≤ 100");
    }
  }
  // Positions count archived children too, as they index the stored list, not the live one.
  std::size_t at = it->second.children.size();
  if (const json::value* after = body.as_object().if_contains("after")) {
    const std::string after_id(after->as_string());
    auto& kids = it->second.children;
    auto found = std::find(kids.begin(), kids.end(), after_id);
    if (found == kids.end() || nodes_.at(after_id).archived) {
      return Refuse(400, "validation_error", "after block " + after_id + " is not a child");
    }
    // With children a, b, c and `after` a this is 1; two new blocks then go in at 1 and 2, giving
    // a, x, y, b, c in the order sent.
    at = static_cast<std::size_t>(found - kids.begin()) + 1;
  }
  json::array results;
  for (const json::value& child : sent) {
    std::vector<std::string>& kids = nodes_.at(id).children;
    const std::string made = Create(id, child.as_object(), kids, at++);
    results.push_back(Shown(made));
  }
  Reply r;
  r.body = json::serialize(json::object{{"object", "list"}, {"results", std::move(results)}});
  return r;
}

// Only sets the flag: the node keeps its place, and the blocks below it keep their own flags. A
// second delete is refused and so shows up in `Unexpected`.
Reply BlockStore::DeleteBlock(const std::string& id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end() || it->second.page) {
    return Refuse(404, "object_not_found", "no block " + id);
  }
  if (it->second.archived) {
    return Refuse(400, "validation_error", "Can't edit block that is archived.");
  }
  it->second.archived = true;
  Reply r;
  r.body = json::serialize(Shown(id));
  return r;
}

}  // namespace quillet::testing
