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
      : client_(client), line_(client.context(), std::move(doing), std::move(unit), client.debug()) {
    client_.SetProgress(&line_);
  }
  ~ProgressScope() { client_.SetProgress(nullptr); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  render::Progress* operator->() { return &line_; }

 private:
  client::Client& client_;
  render::Progress line_;
};

}  // namespace quillet::commands
