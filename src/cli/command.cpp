/*
 * Walks the command tree and makes declared children on demand. children_ and declared_ run in
 * parallel: a null child marks a slot still to be filled by its factory, and unmade_ counts those
 * slots. A const lookup may therefore run a factory, whose exception reaches the caller.
 */
#include "cli/command.h"

#include <stdexcept>

namespace quillet::cli {

std::string Command::Name() const {
  auto space = use.find(' ');
  return space == std::string::npos ? use : use.substr(0, space);
}

std::string Command::Path() const {
  if (parent_ == nullptr) return Name();
  return parent_->Path() + " " + Name();
}

const std::vector<std::unique_ptr<Command>>& Command::children() const {
  // The counter skips the scan once every child is made.
  for (std::size_t i = 0; unmade_ > 0 && i < children_.size(); ++i)
    if (children_[i] == nullptr) Make(i);
  return children_;
}

Command* Command::Child(std::string_view name) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i] == nullptr) {
      if (declared_[i].name == name) return Make(i);
      continue;
    }
    std::string_view use_view(children_[i]->use);
    if (use_view.substr(0, use_view.find(' ')) == name) return children_[i].get();
  }
  return nullptr;
}

Command& Command::Add(std::unique_ptr<Command> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  // An empty entry keeps the indexes aligned with children_.
  declared_.emplace_back();
  return *children_.back();
}

void Command::Add(std::string name, Factory make) {
  children_.emplace_back();
  declared_.push_back({std::move(name), make});
  ++unmade_;
}

// Making a child changes no observable part of this command: the tree reads the same
// whenever it is made.
Command* Command::Make(std::size_t index) const {
  // Nothing changes until the name check passes, so a throw leaves the slot null and a later
  // lookup tries again.
  std::unique_ptr<Command> made = declared_[index].make();
  if (made->Name() != declared_[index].name)
    throw std::logic_error("the command declared as '" + declared_[index].name + "' is '" +
                           made->Name() + "'");
  made->parent_ = const_cast<Command*>(this);
  children_[index] = std::move(made);
  --unmade_;
  return children_[index].get();
}

Command& Command::root() {
  Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return *c;
}

}  // namespace quillet::cli
