#pragma once
// A Notion service that keeps its blocks: a tree of pages and blocks in memory that GETs read
// and PATCH/DELETE of children change, so a test can check what stands after a run, not only
// what was sent. A fault applies a write (or not) and then answers with an error, as a
// gateway does when the service's reply is lost.
//
// Routes are registered on the FakeNotion for every block known when `Serve` is called and
// for the ids the store will hand out (in order: Made(1), Made(2), …). The fake's strict
// check is off (most routes are never used); tests check `Unexpected()` instead.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/fake_notion.h"

namespace quillet::testing {

class BlockStore {
 public:
  explicit BlockStore(FakeNotion& fake) : fake_(fake) {}

  // The id the store gives the n-th block it creates (1-based): 32 hex digits.
  static std::string Made(int n);

  void AddPage(const std::string& id);
  // A block under `parent` (a page or block), at its end. `block` holds "type" and the type's
  // member; "id" is set here.
  void Add(const std::string& parent, const std::string& id, boost::json::object block);
  // A paragraph with this text.
  void AddParagraph(const std::string& parent, const std::string& id, const std::string& text);

  // The request of `method` on `path` (without query) whose turn comes after `skip` others
  // like it is applied when `apply`, then answered `status` with a gateway's non-JSON body
  // (or `body` when given); `times` such requests in a row are treated so. Faults are
  // checked in the order they were added.
  struct Fault {
    std::string method = {};
    std::string path = {};
    int status = 502;
    bool apply = true;
    int skip = 0;
    int times = 1;
    std::string body = {};
    // Someone else appends a paragraph with this text to the same parent meanwhile.
    std::string also_paragraph = {};
  };
  void AddFault(Fault fault);

  // Registers the routes; `spare` ids are served beyond the known blocks.
  void Serve(int spare = 16);

  // The live (not archived) children of `parent`, in order.
  std::vector<std::string> Children(const std::string& parent) const;
  bool Archived(const std::string& id) const;
  bool Exists(const std::string& id) const;
  std::string Type(const std::string& id) const;
  // The plain text of a block's rich text, or of a table row's cells joined with "|".
  std::string Text(const std::string& id) const;
  // Requests that reached no route or that the store refused (4xx it made up itself).
  std::vector<std::string> Unexpected() const;

 private:
  struct Node {
    boost::json::object block;  // type, member (without children), id
    std::string parent;
    bool page = false;
    bool archived = false;
    std::vector<std::string> children;
  };

  Reply Answer(const RecordedRequest& rq);
  Reply GetBlock(const std::string& id);
  Reply GetChildren(const std::string& id, const std::string& query);
  Reply AppendChildren(const std::string& id, const boost::json::value& body);
  Reply DeleteBlock(const std::string& id);
  Reply Refuse(int status, const std::string& code, const std::string& message);
  boost::json::object Shown(const std::string& id) const;
  // Creates `block` (and its inline children) under `parent`; returns its id.
  std::string Create(const std::string& parent, const boost::json::object& block,
                     std::vector<std::string>& into, std::size_t at);
  std::string NextId();
  void ServeId(const std::string& id);

  FakeNotion& fake_;
  mutable std::mutex mu_;
  std::map<std::string, Node> nodes_;
  std::vector<Fault> faults_;
  std::vector<std::string> unexpected_;
  int made_ = 0;
};

}  // namespace quillet::testing
