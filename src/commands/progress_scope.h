#pragma once
// A command's progress line for as long as the object lives: the client tells it of every
// request and wait, the command of the items done. Erased when it goes, or at Done().
#include <string>

#include "client/client.h"
#include "render/progress.h"

namespace quillet::commands {

class ProgressScope {
 public:
  ProgressScope(client::Client& client, std::string doing, std::string unit)
      : client_(client),
        line_(client.context(), std::move(doing), std::move(unit), client.debug()),
        observer_(line_) {
    client_.SetProgress(&observer_);
  }
  ~ProgressScope() { client_.SetProgress(nullptr); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  render::Progress* operator->() { return &line_; }

 private:
  // The line as the client sees it.
  struct LineObserver final : client::ProgressObserver {
    explicit LineObserver(render::Progress& line) : line(line) {}
    void Add(std::int64_t items) override { line.Add(items); }
    void SetRequests(std::int64_t requests) override { line.SetRequests(requests); }
    void SetWaiting(std::chrono::milliseconds wait, bool rate_limited) override {
      line.SetWaiting(wait, rate_limited);
    }
    render::Progress& line;
  };
  client::Client& client_;
  render::Progress line_;
  LineObserver observer_;
};

}  // namespace quillet::commands
