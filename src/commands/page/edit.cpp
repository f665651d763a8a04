#include <boost/json/object.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/completion_values.h"
#include "commands/page/edit_apply.h"
#include "commands/page/edit_file.h"
#include "commands/page/editor.h"
#include "commands/page/verbs.h"
#include "commands/progress_scope.h"
#include "commands/shared/page_or_database.h"
#include "commands/shared/read_line.h"
#include "content/append_children.h"
#include "content/block_copy.h"
#include "content/block_diff.h"
#include "content/block_text.h"
#include "content/block_tree.h"
#include "content/edit_document.h"
#include "content/edit_record.h"
#include "content/edit_title.h"
#include "content/edit_tree_fetch.h"
#include "content/edit_writes.h"
#include "content/sequence_diff.h"
#include "core/try.h"
#include "render/output.h"
#include "util/atomic_file.h"
#include "util/read_file.h"
#include "util/resolve_id.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

namespace {

// Nested blocks deeper than this stay on the page as part of a kept block.
constexpr int kEditDepth = 10;
// Blocks a plan may write beyond the lines the edit changed before it is asked about: a new
// first line moves the old first block's text (two writes for one line), a type change is a
// delete and an insert.
constexpr std::size_t kWriteSlack = 3;

// RunPageEdit uses this text as the page's version: it is compared for equality and quoted in
// messages, not parsed as a time.
std::string LastEdited(const json::object& page) {
  return std::string(content::StringMember(page, "last_edited_time"));
}

// Where the edit stays when it was not (all) written, and how to send it again.
void KeepEdit(const Session& s, const std::string& kept, const std::string& page_id) {
  s.ctx().Err() << "Your edited file is kept: " << kept << "\n"
                << "To write it again: quillet page edit " << page_id << " --file " << kept << "\n";
}

// Lines removed and added between the file as made and as edited: the size of the edit.
std::size_t ChangedLines(std::string_view before, std::string_view after) {
  auto lines = [](std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
      const std::size_t nl = text.find('\n');
      out.push_back(text.substr(0, nl));
      if (nl == std::string_view::npos) break;
      text.remove_prefix(nl + 1);
    }
    return out;
  };
  const std::vector<std::string_view> a = lines(before), b = lines(after);
  content::KeySequence ka, kb;
  content::InternKeys(a, b, ka, kb);
  std::vector<int> a_to_b, b_to_a;
  const std::size_t kept = content::DiffSequences(ka, kb, a_to_b, b_to_a);
  return (a.size() - kept) + (b.size() - kept);
}

// A plan that writes much more than the edit changed (a diff gone wrong, a re-created block
// with many nested ones), or that moves a child page or database to the trash (a deleted keep
// line is easily a slip, and takes a whole page with it), is said and asked about first;
// without a terminal it needs --yes.
Result<void> ConfirmWrite(const Session& s, const content::EditPlan& plan,
                          std::size_t changed_lines, bool yes) {
  if (yes) return {};
  std::string what;
  const std::size_t writes = content::CountWrites(plan);
  if (writes > changed_lines + kWriteSlack) {
    what = "this edit changes " + std::to_string(changed_lines) + " lines of the file but writes " +
           std::to_string(writes) + " blocks (" +
           content::DescribeChanges(plan, plan.changes.size()) + ")";
  }
  if (const auto trashed = content::TrashedBy(plan, plan.changes.size()); !trashed.empty()) {
    if (!what.empty()) what += "; ";
    what +=
        "this edit moves " + util::SafeText(content::DescribeTrashed(trashed)) + " to the trash";
  }
  if (what.empty()) return {};
  if (!s.ctx().stdin_is_terminal) {
    return Fail(ErrorKind::kUsage, what + "; nothing was written. Pass --yes to write it");
  }
  s.ctx().Err() << "Note: " << what << ".\nWrite it? [y/N] ";
  s.ctx().Err().flush();
  auto answer = ReadAnswerLine(s.ctx().In());
  const std::string word = answer ? util::ToLower(*answer) : std::string();
  if (word == "y" || word == "yes") return {};
  return Fail(ErrorKind::kCancelled, "edit cancelled: nothing was written");
}

// Whether a failed write may still have been applied: no answer, or a server error.
bool MayHaveWritten(const Error& e) {
  return e.kind() == ErrorKind::kNetwork ||
         (e.kind() == ErrorKind::kService && e.service().status >= 500);
}

// Replaces the version the file's header records with the page's version now. False when
// that cannot be read or written.
bool RecordVersion(client::Client& c, const std::string& page_id, const std::string& path,
                   const std::string& version) {
  auto page = c.GetPage(page_id);
  if (!page) return false;
  const std::string now = LastEdited(*page);
  if (now.empty()) return false;
  if (now == version) return true;
  auto text = util::ReadWholeFile(path);
  if (!text) return false;
  const std::size_t line_end = text->find('\n');
  const std::string from = " · version " + version;
  const std::size_t at = text->find(from);
  if (version.empty() || at == std::string::npos || at > line_end) return false;
  text->replace(at, from.size(), " · version " + now);
  auto out = util::AtomicFile::Create(path, 0600);
  return out && out->Write(*text) && out->Commit();
}

// Writes the record of the page's blocks into the kept file's header (content/edit_record),
// so that sending the file again does not write over a block changed since. False when the
// file cannot be read or written; a file with no whole header (one the user damaged or
// wrote) is left as it is: it has nowhere to hold the record.
bool RecordBlocks(const std::string& path, const content::EditRecord& record) {
  auto text = util::ReadWholeFile(path);
  if (!text) return false;
  auto recorded = content::WithEditRecord(*text, record);
  if (!recorded) return true;
  if (*recorded == *text) return true;
  auto out = util::AtomicFile::Create(path, 0600);
  return out && out->Write(*recorded) && out->Commit();
}

// What the writes that succeeded left on the page, in the record: the block an update wrote
// and the title a rename gave are this edit's own, not someone else's.
void RecordWrites(const content::EditPlan& plan, const EditOutcome& outcome,
                  content::EditRecord& record) {
  for (std::size_t k = 0; k < outcome.replies.size() && k < plan.changes.size(); ++k) {
    const content::EditChange& change = plan.changes[k];
    const json::object& reply = outcome.replies[k];
    if (reply.empty()) continue;
    if (change.kind == content::EditChange::Kind::kUpdate) {
      record.blocks[change.block_id] = content::StampBlock(reply);
    } else if (change.kind == content::EditChange::Kind::kTitle) {
      record.title = content::StampTitle(content::PageTitleText(reply));
    }
  }
}

// "; child page "Roadmap" moved to the trash" for what the first `applied` changes trashed.
std::string TrashedNote(const content::EditPlan& plan, std::size_t applied) {
  const auto trashed = content::TrashedBy(plan, applied);
  if (trashed.empty()) return {};
  return "; " + util::SafeText(content::DescribeTrashed(trashed)) + " moved to the trash";
}

}  // namespace

Result<void> RunPageEdit(const PageEditOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string page_id, util::ResolveIDArg(opts.page));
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
  if (!page) return PageFailure(*client, page_id, "get page", page.error());
  auto blocks = content::FetchBlockChildren(*client, page_id, "", true);
  if (!blocks) return Wrap("get blocks", blocks.error());
  if (auto nested = content::FetchEditTree(*client, *blocks, kEditDepth); !nested) {
    return Wrap("get blocks", nested.error());
  }
  progress.reset();  // before the editor takes the terminal
  std::string version = LastEdited(*page);
  const std::string title_text = content::PageTitleText(*page);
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
  auto edited =
      given_text ? Result<std::string>(std::move(*given_text)) : util::ReadWholeFile(path);
  if (!edited) return Wrap("read edited file", edited.error());
  if (content::IsBlankText(*edited)) {
    return Fail(ErrorKind::kCancelled, "the edited file is empty: nothing was changed");
  }
  if (*edited == doc.text) {
    s.Write("No changes made.\n");
    return {};
  }
  std::optional<content::EditRecord> given_record;
  if (!from_file.empty()) {
    const content::EditFileOrigin origin = content::ReadEditFileOrigin(*edited);
    if (!origin.page_id.empty() && origin.page_id != page_id) {
      return Fail("the file was made for page " + origin.page_id + ", not " + page_id);
    }
    if (!origin.version.empty()) version = origin.version;
    given_record = content::ReadEditRecord(*edited);
  }
  // What a kept file records of the page: what the file's text was made from. A file that
  // holds a record keeps it (unless --force writes past it); otherwise it is the page as read
  // here, which is what a file made by this run shows.
  content::EditRecord record =
      given_record && !force ? *given_record : content::RecordPage(title_text, *blocks);

  std::optional<std::string> kept_path;
  auto keep = [&]() -> std::string {
    if (!kept_path) {
      kept_path = from_file.empty() ? file.Keep() : from_file;
      if (!RecordBlocks(*kept_path, record)) {
        s.ctx().Err() << "Note: the kept file could not record the page's blocks as they stood; "
                         "sent again, it is checked against the page's version only\n";
      }
    }
    return *kept_path;
  };
  std::optional<std::string> edited_title;
  auto entries = content::ReadEditDocument(*edited, doc, &edited_title);
  if (!entries) {
    KeepEdit(s, keep(), page_id);
    return Wrap("read edited file", entries.error());
  }
  auto plan = content::PlanEdit(page_id, doc.entries, *entries);
  if (!plan) {
    KeepEdit(s, keep(), page_id);
    return std::unexpected(plan.error());
  }
  if (edited_title && edited_title->empty()) {
    plan->notes.push_back("the title line is empty: the page keeps its title");
  } else if (edited_title && *edited_title != title_text) {  // not only its spacing changed
    auto rename = content::TitleChange(*page, page_id, *edited_title);
    if (!rename) {
      KeepEdit(s, keep(), page_id);
      return Wrap("nothing was written", rename.error());
    }
    plan->changes.insert(plan->changes.begin(), std::move(*rename));
  }
  if (plan->changes.empty()) {
    s.Write("No changes made.\n");
    return {};
  }
  if (auto fits = content::CheckPlanLimits(*plan); !fits) {
    KeepEdit(s, keep(), page_id);
    return Wrap("nothing was written", fits.error());
  }
  for (const std::string& note : plan->notes)
    s.ctx().Err() << "Note: " << util::SafeText(note) << "\n";
  if (auto agreed = ConfirmWrite(
          s, *plan, ChangedLines(doc.text, content::WithoutEditRecord(*edited)), opts.yes);
      !agreed) {
    KeepEdit(s, keep(), page_id);
    return agreed;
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
      return Fail("the page was edited since the file was made (" + version + ", now " + current +
                  "); nothing was written");
    }
    // The page's time has minute precision: a block someone else changed in the same minute
    // (after a refusal, say) is found only in the record a kept file holds.
    if (given_record) {
      if (const auto changed = content::ChangedSinceRecord(*given_record, *plan);
          !changed.empty()) {
        const std::string kept = keep();
        s.ctx().Err() << "Your edited file is kept: " << kept << "\n"
                      << "To write it over the newer version: quillet page edit " << page_id
                      << " --file " << kept << " --force\n";
        std::string what = util::SafeText(changed.front());
        if (changed.size() > 1) what += " (and " + std::to_string(changed.size() - 1) + " more)";
        return Fail(what + "; nothing was written");
      }
    }
  }

  progress.emplace(*client, "Updating page", "changes");
  const EditOutcome outcome = ApplyEditPlan(*client, *plan);
  progress.reset();
  const std::size_t total = plan->changes.size();
  if (outcome.failure || outcome.interrupted) {
    RecordWrites(*plan, outcome, record);
    const std::string& what = plan->changes[outcome.applied].what;
    s.ctx().Err() << (outcome.interrupted ? "Interrupted: applied " : "Applied ") << outcome.applied
                  << " of " << total << " changes ("
                  << content::DescribeChanges(*plan, outcome.applied, outcome.partial)
                  << TrashedNote(*plan, outcome.applied) << "); "
                  << (outcome.interrupted ? "next, not sent: " : "failed: ") << what << "\n";
    const std::string kept = keep();
    // What was written is on the page now: the kept file records the page's version after
    // it, so that sending the file again is not taken for someone else's edit and writes only
    // the rest. Someone else's edit of a block is not: that file goes again only with --force.
    const bool wrote = outcome.applied > 0 || outcome.partial > 0 ||
                       (outcome.failure && MayHaveWritten(*outcome.failure));
    bool recorded = true;
    if (outcome.conflict) {
      s.ctx().Err() << "Your edited file is kept: " << kept << "\n"
                    << "To write it over the newer version: quillet page edit " << page_id
                    << " --file " << kept << " --force\n";
    } else {
      recorded = !wrote || RecordVersion(*client, page_id, kept, version);
      if (recorded) {
        KeepEdit(s, kept, page_id);
      } else {
        s.ctx().Err() << "Your edited file is kept: " << kept << "\n"
                      << "The file could not be made to record the page's version after the "
                         "writes; to write the rest: quillet page edit "
                      << page_id << " --file " << kept << " --force\n";
      }
    }
    if (outcome.interrupted) return Fail(ErrorKind::kCancelled, "interrupted");
    return Wrap(what, *outcome.failure);
  }
  s.Write("✓ Page updated (" + content::DescribeChanges(*plan, total) + TrashedNote(*plan, total) +
          ")\n");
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
      "Blocks the file cannot carry back as they are (child pages, databases, synced blocks,\n"
      "columns, files uploaded to Notion ...; the file's first lines list them) stand as one\n"
      "\"<!-- keep: ... -->\" line each: leave the line to keep the block, delete it to delete\n"
      "the block. Deleting the line of a child page or database moves that page to the trash:\n"
      "it is asked about first (without a terminal, only --yes writes it). Nested blocks are\n"
      "shown up to 10 levels deep. What each block looks like in the file: 'quillet help\n"
      "markdown'.\n\n"
      "A changed title line renames the page (the parts of the title you did not change keep\n"
      "their mentions and styles); a deleted or emptied title line keeps the title.\n\n"
      "The service inserts blocks only after another block: new lines above the first\n"
      "block are written into that block when it is of the same kind (it keeps its ID and\n"
      "its own text moves to a new block below it); otherwise the first block is\n"
      "re-created below them and gets a new ID. Either way the summary counts every block\n"
      "sent, and a note says what happened.\n\n"
      "Nothing is written when the file is saved empty, or when the page, or a block the\n"
      "edit changes or deletes, was edited by someone else in the meantime (--force writes\n"
      "over the page's newer version). An edit that would write many more blocks than the\n"
      "lines it changed is shown and asked about first (--yes writes it without asking;\n"
      "without a terminal it is refused unless --yes is given). When a write fails, the\n"
      "edited file is kept, recording the page as it is after the writes that succeeded,\n"
      "and --file sends it again: only the rest is written. The kept file also records each\n"
      "block as it stood, so that sending it again never writes over a block someone else\n"
      "changed since, even within the same minute.\n\n"
      "The editor is chosen in this order: --editor flag, $VISUAL, $EDITOR, vi.\n\n"
      "Examples:\n"
      "  quillet page edit 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet page edit 1429989fe8ac4effbc8f57f56486db54 --editor nano\n"
      "  quillet page edit https://www.notion.so/My-Page-1429989fe8ac4effbc8f57f56486db54";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->never_paged = true;
  cmd->flags
      .String("editor", 0, "", "Editor to use (default: $VISUAL, $EDITOR, or vi)",
              &PageEditOptions::editor)
      .String("file", 0, "", "Write this edited file to the page instead of opening an editor",
              &PageEditOptions::file)
      .Bool("force", 0, false, "Write even if the page was edited since the file was made",
            &PageEditOptions::force)
      .Bool("yes", 0, false,
            "Write an edit that touches many more blocks than it changed lines, or that moves "
            "a child page or database to the trash",
            &PageEditOptions::yes);
  cmd->args_completer = FirstArgumentByTitle("page");
  SetRun<PageEditOptions>(*cmd, std::move(run), {{&PageEditOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
