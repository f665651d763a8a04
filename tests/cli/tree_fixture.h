/*
 * Builds a command tree in the constructor, runs argument lists through cli::Run and keeps what
 * the handler was given. Run returns the output and error text of one call, while seen() holds the
 * path, arguments and flags of the latest handler call. The handlers write into the fixture that
 * made them, so the tree is usable only while that fixture lives.
 */
#pragma once
// A small command tree of the parser tests' own, with a handler that records what it got.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/context.h"
#include "support/stream_context.h"

namespace quillet::cli::cli_test {

// Overwritten by each handler call and not reset between runs. A run that reaches no handler
// leaves the old values, so compare calls to tell.
struct Seen {
  std::string path;
  std::vector<std::string> args;
  ParsedFlags flags;
  int calls = 0;
};

struct Outcome {
  std::string out;
  std::string err;  // the error text, empty on success
  bool ok = true;
};

class TreeFixture {
 public:
  TreeFixture() : root_(std::make_unique<Command>()) {
    root_->use = "tool";
    root_->short_help = "A tool";
    root_->long_help = "A tool for tests.\n\nIt does things.  \n";
    root_->version = "1.2.3";
    root_->persistent_flags.String("format", 'f', "", "Output format");
    root_->persistent_flags.Bool("debug", 0, false, "Show details");

    auto page = Group("page", "Work with pages");
    Leaf(*page, "view <id>", "View a page", ArgRule::Exactly(1));
    Command& list = Leaf(*page, "list [parent]", "List pages", ArgRule::Any());
    list.flags.Int("limit", 'l', 10, "Maximum results")
        .String("cursor", 0, "", "Pagination cursor")
        .Bool("all", 0, false, "Fetch all pages");
    // The id and one pair already make two arguments.
    Leaf(*page, "set <id> <k=v ...>", "Set properties", ArgRule::AtLeast(2));
    Leaf(*page, "props <id> [prop]", "Show properties", ArgRule::Between(1, 2));
    root_->Add(std::move(page));

    auto db = Group("db", "Work with databases");
    Command& exp = Leaf(*db, "export <id>", "Export rows", ArgRule::Exactly(1));
    // Shares its name with the root's persistent format flag, but has its own default and no
    // letter.
    exp.flags.String("format", 0, "csv", "Export format: csv, json, md");
    Command& add = Leaf(*db, "add <id> <k=v ...>", "Add a row", ArgRule::Any());
    add.flags.StringList("prop", 'p', "A property (repeatable)")
        .Bool("all", 'a', false, "All")
        .Bool("big", 'b', false, "Big")
        .String("name", 'n', "", "A name");
    root_->Add(std::move(db));

    auto logout = std::make_unique<Command>();
    logout->use = "logout [profile]";
    logout->short_help = "Log out";
    logout->args = ArgRule::AtMost(1);
    logout->run = Recorder();
    root_->Add(std::move(logout));

    auto secret = std::make_unique<Command>();
    secret->use = "secret";
    secret->short_help = "Hidden";
    secret->hidden = true;
    secret->run = Recorder();
    root_->Add(std::move(secret));

    AddBuiltinCommands(*root_);
  }

  Command& root() { return *root_; }
  const Seen& seen() const { return seen_; }

  // Streams are new for each run, so out holds this run's text alone; err comes from the returned
  // error, not from a stream.
  Outcome Run(const std::vector<std::string>& args) {
    quillet::testing::StreamContext streams;
    auto r = cli::Run(*root_, args, streams.ctx);
    Outcome o;
    o.out = streams.out.str();
    o.ok = r.has_value();
    if (!r) o.err = r.error().message();
    return o;
  }

 private:
  // Captures this: moving the fixture would leave the handlers writing to the old object.
  Handler Recorder() {
    return [this](Invocation& inv) -> Result<void> {
      seen_.path = inv.command.Path();
      seen_.args = inv.args;
      seen_.flags = inv.flags;
      ++seen_.calls;
      return {};
    };
  }

  // Leaves run unset, so a group has no handler of its own.
  std::unique_ptr<Command> Group(const std::string& name, const std::string& short_help) {
    auto g = std::make_unique<Command>();
    g->use = name;
    g->short_help = short_help;
    return g;
  }

  // The parent takes ownership; the reference returned lets the constructor add flags afterwards.
  Command& Leaf(Command& parent, const std::string& use, const std::string& short_help,
                ArgRule rule) {
    auto c = std::make_unique<Command>();
    c->use = use;
    c->short_help = short_help;
    c->args = rule;
    c->run = Recorder();
    return parent.Add(std::move(c));
  }

  std::unique_ptr<Command> root_;
  Seen seen_;
};

}  // namespace quillet::cli::cli_test
