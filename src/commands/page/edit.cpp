#include <boost/json/object.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "commands/page/edit_file.h"
#include "commands/page/editor.h"
#include "commands/page/verbs.h"
#include "content/append_children.h"
#include "content/block_tree.h"
#include "render/output.h"
#include "util/read_file.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

namespace {

// The ids of the old top-level blocks the edit replaces, and how many it leaves alone.
struct OldBlocks {
  std::vector<std::string> shown;
  std::size_t kept = 0;
};

OldBlocks SortOldBlocks(const json::array& blocks) {
  OldBlocks old;
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    if (block == nullptr) continue;
    const json::value* id = block->if_contains("id");
    if (id == nullptr || !id->is_string() || id->get_string().empty()) continue;
    if (EditFileShows(*block)) {
      old.shown.emplace_back(id->get_string());
    } else {
      ++old.kept;
    }
  }
  return old;
}

}  // namespace

Result<void> RunPageEdit(const PageEditOptions& opts, Session& s) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  auto page_id_arg = util::ResolveIDArg(opts.page);
  if (!page_id_arg) return std::unexpected(page_id_arg.error());
  const std::string page_id = std::move(*page_id_arg);
  const std::string editor_flag = opts.editor;

  auto page = client->GetPage(page_id);
  if (!page) return Wrap("get page", page.error());
  const std::string title = render::ExtractTitle(*page);
  auto blocks = content::fetchBlockChildren(*client, page_id, "", true);
  if (!blocks) return Wrap("get blocks", blocks.error());

  const std::string initial = BuildEditContent(title, *blocks);
  EditFile file;
  if (auto created = file.Create(s.ctx(), initial); !created) return created;

  s.ctx().Out().flush();
  if (auto ran = RunEditor(s.ctx(), ChooseEditor(s.ctx(), editor_flag), file.path()); !ran) {
    return Wrap("editor failed", ran.error());
  }
  auto edited = util::ReadWholeFile(file.path());
  if (!edited) return Wrap("read edited file", edited.error());
  if (*edited == initial) {
    s.Write("No changes made.\n");
    return {};
  }

  const json::array new_blocks = ParseEditedContent(*edited);
  if (new_blocks.empty() && blocks->empty()) {
    s.Write("No changes to apply.\n");
    return {};
  }

  // New content first: if the service refuses it, the page still holds everything it had.
  if (!new_blocks.empty()) {
    auto appended = content::AppendChildren(*client, page_id, new_blocks, nullptr);
    if (!appended) return Wrap("append blocks", appended.error());
  }
  const OldBlocks old = SortOldBlocks(*blocks);
  std::size_t deleted = 0;
  for (const std::string& id : old.shown) {
    auto reply = client->Delete("/v1/blocks/" + util::PathEscape(id));
    if (!reply) {
      s.ctx().Err() << "Warning: failed to delete block " << id << ": " << reply.error().message()
                    << "\n";
      continue;
    }
    ++deleted;
  }
  if (old.kept > 0) {
    s.ctx().Err() << "Kept " << old.kept
                  << " block(s) the edit file cannot show (child pages, databases, embeds, "
                     "tables, blocks with nested content and the like)\n";
  }
  s.Write("✓ Page updated (deleted " + std::to_string(deleted) + " blocks, added " +
          std::to_string(new_blocks.size()) + " blocks)\n");
  return {};
}

std::unique_ptr<cli::Command> NewPageEditCmd(RunFn<PageEditOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "edit <page-id|url>";
  cmd->short_help = "Edit a page in your text editor";
  cmd->long_help =
      "Open a page's content as Markdown in your text editor.\n\n"
      "After editing, changes will be synced back to Notion by:\n"
      "  1. Appending the new blocks from your edited Markdown\n"
      "  2. Deleting the old blocks the file showed (blocks it cannot show are kept)\n\n"
      "The editor is chosen in this order: --editor flag, $VISUAL, $EDITOR, vi.\n\n"
      "Examples:\n"
      "  quillet page edit abc123\n"
      "  quillet page edit abc123 --editor nano\n"
      "  quillet page edit https://www.notion.so/My-Page-abc123";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("editor", 0, "", "Editor to use (default: $VISUAL, $EDITOR, or vi)",
                    &PageEditOptions::editor);
  SetRun<PageEditOptions>(*cmd, std::move(run), {{&PageEditOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
