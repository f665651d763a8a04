// Children declared by name are made when first needed: a run makes the commands on its
// path and no others; help, which lists them, sees the tree as if it had been built whole.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "cli/command.h"
#include "support/stream_context.h"

namespace quillet::cli {
namespace {

std::map<std::string, int>& Made() {
  static std::map<std::string, int> made;
  return made;
}

std::unique_ptr<Command> Named(const std::string& use, bool runnable) {
  ++Made()[use];
  auto c = std::make_unique<Command>();
  c->use = use;
  c->short_help = "The " + use + " command";
  if (runnable) c->run = [](Invocation&) -> Result<void> { return {}; };
  return c;
}

std::unique_ptr<Command> Tree() {
  Made().clear();
  auto root = std::make_unique<Command>();
  root->use = "tool";
  root->Add("page", [] {
    auto page = Named("page", false);
    page->Add("view", [] { return Named("view", true); });
    page->Add("list", [] { return Named("list", true); });
    return page;
  });
  root->Add("db", [] { return Named("db", false); });
  root->Add(Named("now", true));  // made at once, between the declared ones
  root->Add("misnamed", [] { return Named("other", true); });
  return root;
}

TEST(LazyTree, ARunMakesOnlyTheCommandsOnItsPath) {
  auto root = Tree();
  testing::StreamContext streams;
  ASSERT_TRUE(cli::Run(*root, {"page", "view"}, streams.ctx));
  EXPECT_EQ(Made(), (std::map<std::string, int>{{"now", 1}, {"page", 1}, {"view", 1}}));
  Command* view = root->Child("page")->Child("view");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Path(), "tool page view");
  EXPECT_EQ(Made()["view"], 1);  // made once, found again
  EXPECT_EQ(root->Child("nothing"), nullptr);
}

TEST(LazyTree, ListingMakesEveryChildInTheOrderAdded) {
  auto root = Tree();
  Command* page = root->Child("page");
  std::string names;
  for (const auto& c : page->children()) names += c->Name() + " ";
  EXPECT_EQ(names, "view list ");
  EXPECT_EQ(page->children()[1]->parent(), page);
  // A factory whose command is not called by its declared name is a fault of the program.
  EXPECT_THROW(root->children(), std::logic_error);
  EXPECT_THROW(root->Child("misnamed"), std::logic_error);
}

}  // namespace
}  // namespace quillet::cli
