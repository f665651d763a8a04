/*
 * Keeps recently rendered pages in a list under one mutex, newest first. Put replaces an entry
 * with the same id, so a page has one version at a time; Find leaves the order alone.
 */
#include "mcp/fetch_cache.h"

namespace quillet::mcp {

void FetchCache::Put(std::shared_ptr<const RenderedPage> page) {
  std::lock_guard lock(mutex_);
  pages_.remove_if([&](const auto& held) { return held->id == page->id; });
  pages_.push_front(std::move(page));
  if (pages_.size() > kPages) pages_.pop_back();
}

std::shared_ptr<const RenderedPage> FetchCache::Find(const std::string& id,
                                                     const std::string& version) {
  std::lock_guard lock(mutex_);
  for (const auto& page : pages_) {
    if (page->id == id && page->version == version) return page;
  }
  return nullptr;
}

}  // namespace quillet::mcp
