/*
 * Implements the command tree's naming, lookup and linking, with each parent owning its children
 * and each child pointing back to its parent.
 */
#include "cli/command.h"

namespace quillet::cli {

std::string Command::Name() const {
  auto space = use.find(' ');
  return space == std::string::npos ? use : use.substr(0, space);
}

std::string Command::Path() const {
  if (parent_ == nullptr) return Name();
  return parent_->Path() + " " + Name();
}

Command* Command::Child(std::string_view name) const {
  for (const auto& c : children_) {
    std::string_view use_view(c->use);
    if (use_view.substr(0, use_view.find(' ')) == name) return c.get();
  }
  return nullptr;
}

// The returned reference survives later additions, since the vector may move its unique_ptrs but
// not the commands they own.
Command& Command::Add(std::unique_ptr<Command> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

Command& Command::root() {
  Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return *c;
}

}  // namespace quillet::cli
