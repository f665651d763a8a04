/*
 * Removes one page from a relation property by giving EditRelation a filter, WithoutSource,
 * together with the flag name and messages to use. The filter gets the current entries and the
 * target ID and returns the entries to keep, in their old order.
 */
#include <boost/json.hpp>

#include "commands/completion_values.h"
#include "commands/page/relation_edit.h"
#include "commands/page/verbs.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

// IDs are compared in one form, so an undashed or upper-case --from finds its dashed entry.
std::string Canonical(std::string_view id) { return util::FormatUUID(util::ToLower(id)); }

boost::json::array WithoutSource(const boost::json::array& current, const std::string& id) {
  const std::string wanted = Canonical(id);
  boost::json::array list;
  for (const boost::json::value& entry : current) {
    const boost::json::value* entry_id = entry.get_object().if_contains("id");
    // An entry whose id is missing or not a string is compared as empty text, so an odd entry does
    // not end the edit with an error.
    std::string_view text = entry_id != nullptr && entry_id->is_string()
                                ? std::string_view(entry_id->get_string())
                                : std::string_view();
    // Every match is dropped, not just the first: entries A, B, A with target A leave B. Kept
    // entries are copied whole, with any members besides id.
    if (Canonical(text) != wanted) list.push_back(entry);
  }
  return list;
}

}  // namespace

Result<void> RunPageUnlink(const PageUnlinkOptions& opts, Session& s) {
  // Both lists are positional and their text fields share one type, so two swapped items would
  // still compile. The views in the first list borrow from opts, which outlives this call. The
  // fourth text of the second list is not empty, so an unchanged list is reported instead of
  // written.
  return EditRelation(s, {opts.page, opts.prop, opts.from},
                      {"from", "unlink page", "✓ Relation removed\n",
                       "Nothing changed: the page is not linked to that page\n", WithoutSource});
}

std::unique_ptr<cli::Command> NewPageUnlinkCmd(RunFn<PageUnlinkOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "unlink <page-id|url>";
  cmd->short_help = "Remove a relation link from a page";
  cmd->long_help =
      "Remove a relation link between two pages.\n"
      "\n"
      "Examples:\n"
      "  quillet page unlink 1429989fe8ac4effbc8f57f56486db54 --prop \"Project\" --from 9cf79803904f4b528b4da102b6a71798";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("prop", 0, "", "Relation property name (required)", &PageUnlinkOptions::prop)
      .String("from", 0, "", "Target page ID or URL to unlink (required)",
              &PageUnlinkOptions::from);
  cmd->args_completer = FirstArgumentByTitle("page");
  OnFlag(*cmd, "from", ByTitle("page"));
  SetRun<PageUnlinkOptions>(*cmd, std::move(run), {{&PageUnlinkOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
