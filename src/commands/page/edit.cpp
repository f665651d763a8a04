#include <boost/json/object.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "util/read_file.h"
#include "commands/page/edit_apply.h"
#include "commands/page/edit_file.h"
#include "commands/page/editor.h"
#include "commands/page/verbs.h"
#include "commands/progress_scope.h"
#include "content/append_children.h"
#include "content/block_copy.h"
#include "content/block_diff.h"
#include "content/block_text.h"
#include "content/block_tree.h"
#include "content/edit_document.h"
#include "render/output.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

namespace {

// Nested blocks deeper than this stay on the page as part of a kept block.
constexpr int kEditDepth = 10;

std::string LastEdited(const json::object& page) {
  return std::string(content::StringMember(page, "last_edited_time"));
}

// Where the edit stays when it was not (all) written, and how to send it again.
void KeepEdit(const Session& s, const std::string& kept, const std::string& page_id) {
  s.ctx().Err() << "Your edited file is kept: " << kept << "\n"
                << "To write it again: quillet page edit " << page_id << " --file " << kept
                << "\n";
}

}  // namespace

Result<void> RunPageEdit(const PageEditOptions& opts, Session& s) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  auto page_id_arg = util::ResolveIDArg(opts.page);
  if (!page_id_arg) return std::unexpected(page_id_arg.error());
  const std::string page_id = std::move(*page_id_arg);
  const std::string& from_file = opts.file;
  const bool force = opts.force;
  // A missing editor or edited file is found before the page is fetched.
  std::optional<EditorCommand> editor;
  std::optional<std::string> given_text;
  if (from_file.empty()) {
    auto resolved = ResolveEditor(s.ctx(), ChooseEditor(s.ctx(), opts.editor));
    if (!resolved) return Wrap("editor failed", resolved.error());
    editor = std::move(*resolved);
  } else {
    auto text = util::ReadWholeFile(from_file);
    if (!text) return Wrap("read edited file", text.error());
    given_text = std::move(*text);
  }

  std::optional<ProgressScope> progress;
  progress.emplace(*client, "Reading page", "blocks");
  auto page = client->GetPage(page_id);
  if (!page) return Wrap("get page", page.error());
  auto blocks = content::fetchBlockChildren(*client, page_id, "", true);
  if (!blocks) return Wrap("get blocks", blocks.error());
  if (auto nested = content::FetchSubtrees(*client, *blocks, kEditDepth); !nested) {
    return Wrap("get blocks", nested.error());
  }
  progress.reset();  // before the editor takes the terminal
  std::string version = LastEdited(*page);
  const content::EditDocument doc =
      content::BuildEditDocument(page_id, version, render::ExtractTitle(*page), *blocks);

  // The file to read back: the user's own (kept whatever happens), or a temporary one
  // opened in the editor.
  EditFile file;
  std::string path = from_file;
  if (from_file.empty()) {
    if (auto created = file.Create(s.ctx(), doc.text); !created) return created;
    path = file.path();
    s.ctx().Out().flush();
    if (auto ran = RunEditor(s.ctx(), std::move(*editor), path); !ran) {
      return Wrap("editor failed", ran.error());
    }
  }
  auto edited = given_text ? Result<std::string>(std::move(*given_text)) : util::ReadWholeFile(path);
  if (!edited) return Wrap("read edited file", edited.error());
  if (content::IsBlankText(*edited)) {
    return Fail(ErrorKind::kCancelled, "the edited file is empty: nothing was changed");
  }
  if (*edited == doc.text) {
    s.Write("No changes made.\n");
    return {};
  }
  if (!from_file.empty()) {
    const content::EditFileOrigin origin = content::ReadEditFileOrigin(*edited);
    if (!origin.page_id.empty() && origin.page_id != page_id) {
      return Fail("the file was made for page " + origin.page_id + ", not " + page_id);
    }
    if (!origin.version.empty()) version = origin.version;
  }

  auto keep = [&]() { return from_file.empty() ? file.Keep() : from_file; };
  auto entries = content::ReadEditDocument(*edited, doc.entries);
  if (!entries) {
    KeepEdit(s, keep(), page_id);
    return Wrap("read edited file", entries.error());
  }
  auto plan = content::PlanEdit(page_id, doc.entries, *entries);
  if (!plan) {
    KeepEdit(s, keep(), page_id);
    return std::unexpected(plan.error());
  }
  if (plan->changes.empty()) {
    s.Write("No changes made.\n");
    return {};
  }
  if (auto fits = CheckPlanLimits(*plan); !fits) {
    KeepEdit(s, keep(), page_id);
    return Wrap("nothing was written", fits.error());
  }

  // Someone else's edit since the file was made would be overwritten without a word.
  if (!force) {
    auto now = client->GetPage(page_id);
    if (!now) {
      KeepEdit(s, keep(), page_id);
      return Wrap("get page", now.error());
    }
    if (const std::string current = LastEdited(*now); current != version) {
      const std::string kept = keep();
      s.ctx().Err() << "Your edited file is kept: " << kept << "\n"
                    << "To write it over the newer version: quillet page edit " << page_id
                    << " --file " << kept << " --force\n";
      return Fail("the page was edited since the file was made (" + version + ", now " +
                  current + "); nothing was written");
    }
  }

  progress.emplace(*client, "Updating page", "changes");
  const EditOutcome outcome = ApplyEditPlan(*client, *plan);
  progress.reset();
  const std::size_t total = plan->changes.size();
  if (outcome.failure || outcome.interrupted) {
    const std::string& what = plan->changes[outcome.applied].what;
    s.ctx().Err() << (outcome.interrupted ? "Interrupted: applied " : "Applied ")
                  << outcome.applied << " of " << total << " changes ("
                  << content::DescribeChanges(*plan, outcome.applied) << "); "
                  << (outcome.interrupted ? "next, not sent: " : "failed: ") << what << "\n";
    KeepEdit(s, keep(), page_id);
    if (outcome.interrupted) return Fail(ErrorKind::kCancelled, "interrupted");
    return Wrap(what, *outcome.failure);
  }
  s.Write("✓ Page updated (" + content::DescribeChanges(*plan, total) + ")\n");
  return {};
}

std::unique_ptr<cli::Command> NewPageEditCmd(RunFn<PageEditOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "edit <page-id|url>";
  cmd->short_help = "Edit a page in your text editor";
  cmd->long_help =
      "Open a page's content as Markdown in your text editor.\n\n"
      "After editing, only what you changed is written back to Notion:\n"
      "  1. Blocks you left as they were are not touched\n"
      "  2. A changed block is updated in place (it keeps its ID, colour and the parts of its\n"
      "     text you did not change: mentions, colours, equations, links)\n"
      "  3. New blocks are inserted where they stand; blocks you removed are deleted\n\n"
      "Blocks the file cannot show (child pages, databases, synced blocks, columns ...) stand\n"
      "as one \"<!-- keep: ... -->\" line each: leave the line to keep the block, delete it to\n"
      "delete the block. Nested blocks are shown up to 10 levels deep. What each block\n"
      "looks like in the file: 'quillet help markdown'.\n\n"
      "Nothing is written when the file is saved empty, or when the page was edited by\n"
      "someone else in the meantime (--force writes over it). When a write fails, the\n"
      "edited file is kept and --file sends it again.\n\n"
      "The editor is chosen in this order: --editor flag, $VISUAL, $EDITOR, vi.\n\n"
      "Examples:\n"
      "  quillet page edit abc123\n"
      "  quillet page edit abc123 --editor nano\n"
      "  quillet page edit https://www.notion.so/My-Page-abc123";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags
      .String("editor", 0, "", "Editor to use (default: $VISUAL, $EDITOR, or vi)",
              &PageEditOptions::editor)
      .String("file", 0, "", "Write this edited file to the page instead of opening an editor",
              &PageEditOptions::file)
      .Bool("force", 0, false, "Write even if the page was edited since the file was made",
            &PageEditOptions::force);
  SetRun<PageEditOptions>(*cmd, std::move(run), {{&PageEditOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
