#pragma once
// A page's rendered Markdown, kept between the chunks of one fetch: the calls that continue
// with a cursor slice the text already made instead of reading the whole page again. A few
// pages at most, the oldest dropped first.
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillet::mcp {

struct RenderedPage {
  std::string id;
  std::string version;            // last_edited_time when it was read
  std::string text;               // the whole content
  std::vector<std::size_t> cuts;  // offsets in `text` where a top-level block starts
};

class FetchCache {
 public:
  void Put(std::shared_ptr<const RenderedPage> page);
  std::shared_ptr<const RenderedPage> Find(const std::string& id, const std::string& version);

 private:
  static constexpr std::size_t kPages = 8;
  std::mutex mutex_;
  std::list<std::shared_ptr<const RenderedPage>> pages_;
};

}  // namespace quillet::mcp
