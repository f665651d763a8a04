/*
 * Defines the command that creates a page and the handler behind it. The handler checks the flags,
 * turns --body or --file into blocks, decides whether the parent is a page or a database, and
 * posts one body made by the `build` lambda. When a post under a page parent fails because the ID
 * is a database's, the body is built again as a row and posted once more. File content too large
 * for one request is appended after the page exists, so a failure there leaves a created page
 * behind.
 */
#include <boost/json.hpp>
#include <optional>

#include "client/client.h"
#include "commands/completion_values.h"
#include "commands/page/verbs.h"
#include "commands/property_args.h"
#include "commands/shared/block_content.h"
#include "commands/shared/page_or_database.h"
#include "commands/source_arg.h"
#include "commands/value_lookups.h"
#include "content/append_children.h"
#include "core/try.h"
#include "properties/value.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

// Properties for a row from key=value arguments typed through the database schema. Every
// argument is checked before anything is sent.
Result<json::object> RowProperties(client::Client& client, const Context& ctx,
                                   const client::DatabaseTarget& database,
                                   const std::vector<std::string>& assignments,
                                   const std::string& title) {
  // Stays an empty object when the target has no "properties" object, so the value lookup below
  // gets an empty schema and not a null one.
  json::object schema;
  if (const json::value* p = database.schema.if_contains("properties"); p && p->is_object()) {
    schema = p->get_object();
  }

  QUILLET_TRY(json::object properties,
              SchemaPropertyValues(&schema, assignments, ServiceLookups(client, ctx)));

  // --title wins over a key=value for the title property.
  if (!title.empty()) {
    // The title column can have any name, so it is found by its type. With a column "Name" of type
    // title, --title Plan sets properties["Name"], replacing the value that "Name=Draft" put
    // there.
    for (const auto& [name, definition] : schema) {
      if (definition.is_object() && PropertyType(definition) == "title") {
        properties[name] = properties::BuildPropertyValue("title", title);
        break;
      }
    }
  }
  return properties;
}

// Puts the whole text into one paragraph block. Unlike --file, nothing here reads it as Markdown.
json::object BodyParagraph(const std::string& text) {
  json::object paragraph;
  paragraph["rich_text"] = util::PlainRichText(text);
  json::object block;
  block["object"] = "block";
  block["type"] = "paragraph";
  block["paragraph"] = std::move(paragraph);
  return block;
}

// The text of a first block that is a level-1 heading without children.
std::optional<std::string> LeadingTitle(const json::array& blocks) {
  if (blocks.empty() || !blocks[0].is_object()) return std::nullopt;
  const json::object& first = blocks[0].get_object();
  const json::value* heading = first.if_contains("heading_1");
  if (heading == nullptr || !heading->is_object()) return std::nullopt;
  // The caller erases the block it takes the title from, and nested blocks would be lost with it,
  // so such a heading stays content.
  if (heading->get_object().contains("children")) return std::nullopt;
  const json::value* rich = heading->get_object().if_contains("rich_text");
  if (rich == nullptr || !rich->is_array()) return std::nullopt;
  std::string text;
  // Joins the plain text of the runs: a heading held as "Plan " and a bold "A" gives "Plan A".
  // Items without a text object add nothing.
  for (const json::value& item : rich->get_array()) {
    const json::value* t = item.is_object() ? item.get_object().if_contains("text") : nullptr;
    const json::value* content =
        t && t->is_object() ? t->get_object().if_contains("content") : nullptr;
    if (content && content->is_string()) text += content->get_string();
  }
  // A heading without text cannot name a page: it stays content, and the title still has to come
  // from elsewhere.
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

Result<void> RunPageCreate(const PageCreateOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string parent_id, util::ResolveIDArg(opts.parent));
  // With --db or a source the arguments are known to be a row's, so a malformed one is refused
  // before the file is read or the database fetched. `build` checks them again because a parent
  // may turn out to be a database only later.
  if (opts.db || !opts.source.empty()) {
    if (auto checked = CheckAssignments(opts.assignments); !checked) return checked;
  }
  std::string title = opts.title;
  std::string body_text = opts.body;
  // Both would fill "children" in the request, and the second would replace the first.
  if (!opts.file.empty() && !body_text.empty()) {
    return Fail(ErrorKind::kUsage, "--body and --file cannot be used together");
  }
  if (!opts.base_url.empty() && opts.file.empty()) {
    return Fail(ErrorKind::kUsage, "--base-url needs --file");
  }
  json::array file_blocks;
  if (!opts.file.empty()) {
    auto blocks = MarkdownFileBlocks(s.ctx(), opts.file, opts.base_url);
    if (!blocks) return std::unexpected(blocks.error());
    file_blocks = std::move(*blocks);
    // As the service's own Markdown does: a first "# " line is the page's title, not its
    // content, unless --title names another one (then the heading is content).
    if (std::optional<std::string> heading = LeadingTitle(file_blocks);
        heading && (title.empty() || title == *heading)) {
      title = *heading;
      // Without this the heading would show twice, as title and as first block. A file holding
      // only "# Notes" then leaves no blocks, so neither children nor an append follow.
      file_blocks.erase(file_blocks.begin());
    }
  }
  // A body the create request cannot carry whole goes in appends to the new page.
  const bool append_later = !file_blocks.empty() && !content::FitsOneRequest(file_blocks);

  // The body for a row of `database` (after its assignments are checked), or for a child page.
  auto build = [&](const client::DatabaseTarget* database) -> Result<json::object> {
    json::object body;
    if (database != nullptr) {
      if (auto checked = CheckAssignments(opts.assignments); !checked)
        return std::unexpected(checked.error());
      auto properties = RowProperties(*client, s.ctx(), *database, opts.assignments, title);
      if (!properties) return std::unexpected(properties.error());
      body["parent"] = client::RowParent(*client, *database);
      body["properties"] = std::move(*properties);
    } else {
      json::object title_property;
      title_property["title"] = util::PlainRichText(title);
      body["parent"] = json::object{{"page_id", parent_id}};
      body["properties"] = json::object{{"title", std::move(title_property)}};
    }
    if (!body_text.empty()) body["children"] = json::array{BodyParagraph(body_text)};
    // Copied, not moved: `build` can run a second time for the row fallback and needs the blocks
    // again. Content that does not fit is left out here and appended after the post.
    if (!file_blocks.empty() && !append_later) body["children"] = file_blocks;
    return body;
  };

  // Set means the new page is a row of this database; unset means it is a child page of
  // `parent_id`.
  std::optional<client::DatabaseTarget> database;
  if (opts.db || !opts.source.empty()) {
    auto fetched = ResolveDbArg(*client, parent_id, opts.source, "get database schema");
    if (!fetched) return std::unexpected(fetched.error());
    database = std::move(*fetched);
  } else if (title.empty()) {
    // key=value arguments without --db are a row's: a database ID is asked for before the
    // title is missed.
    if (!opts.assignments.empty()) {
      // Asks the service whether the parent is a database. An answer such as 404 means it is not,
      // passes every branch below and ends in "--title is required"; a network failure or a 5xx
      // proves nothing and is reported as itself.
      auto fetched = client::ResolveDatabase(*client, parent_id, "");
      if (fetched) {
        database = std::move(*fetched);
      } else if (fetched.error().kind() == ErrorKind::kUsage) {
        return std::unexpected(fetched.error());  // a database of several sources
      } else if (fetched.error().kind() != ErrorKind::kService ||
                 fetched.error().service().status >= 500) {
        return Wrap("get database", fetched.error());  // no answer to the question
      }
    }
    if (!database) return Fail(ErrorKind::kUsage, "--title is required");
  }
  auto body = build(database ? &*database : nullptr);
  if (!body) return std::unexpected(body.error());
  auto reply = client->Post("/v1/pages", *body);
  // Only a body built for a page parent is tried again; a refused row is final. When
  // DatabaseInstead finds no database, `reply` keeps the first error for the report below.
  if (!reply && !database) {
    // A database's ID as the parent of a page: the page is added as its row, as with --db.
    if (auto instead = DatabaseInstead(*client, parent_id, reply.error())) {
      if (client->SpeaksLatest()) {
        // A container: the row goes to its source, picked as --db would.
        auto target = ResolveDbArg(*client, parent_id, opts.source, "get database schema");
        if (!target) return std::unexpected(target.error());
        database = std::move(*target);
      } else {
        database = client::DatabaseTarget{parent_id, {}, {}, *instead, *instead};
      }
      // The same options now go through the schema: the title lands in the title column and the
      // key=value arguments get their types.
      body = build(&*database);
      if (!body) return std::unexpected(body.error());
      reply = client->Post("/v1/pages", *body);
    }
  }
  if (!reply) return Wrap("create page", reply.error());
  auto page = client::DecodeObject(*reply);
  if (!page) return std::unexpected(page.error());
  const json::value* id = page->if_contains("id");
  const std::string page_id = id && id->is_string() ? std::string(id->get_string()) : "";
  if (append_later) {
    // The page already exists at this point, so the error carries its ID: the user can add the
    // content there and need not create a second page.
    auto added = content::AppendBlockTree(*client, page_id, file_blocks, nullptr);
    if (!added) return Wrap("page " + page_id + " created; add its content", added.error());
  }
  // Comes after the append, so JSON is printed only once the content is on the page too.
  if (s.JsonMode()) return s.PrintJSON(*page, *reply);

  // An empty title is possible only for a row, since a child page without one was refused above. A
  // row made with just "Name=Plan" is therefore announced as "New row".
  render::Title(s.ctx(), "✓", "Created: " + (title.empty() ? std::string("New row") : title));
  render::Field(s.ctx(), "ID", page_id);
  if (const json::value* url = page->if_contains("url");
      url && url->is_string() && !url->get_string().empty()) {
    render::Field(s.ctx(), "URL", std::string(url->get_string()));
  }
  return {};
}

// Describes the command line and binds it to PageCreateOptions; `run` is the handler called with
// the filled options.
std::unique_ptr<cli::Command> NewPageCreateCmd(RunFn<PageCreateOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "create <parent-id|url> [prop=value ...]";
  cmd->short_help = "Create a new page";
  cmd->long_help =
      "Create a new page under a parent page or database.\n"
      "\n"
      "When creating under a database, provide properties as key=value arguments.\n"
      "Property types are auto-detected from the database schema. A database's ID is\n"
      "recognised without --db too: the page is added as its row.\n"
      "\n"
      "With --file, a first \"# \" line is the title (as in what 'page view -f md' writes),\n"
      "unless --title names another; then the heading stays content.\n"
      "\n"
      "Examples:\n"
      "  quillet page create <page-id> --title \"My New Page\"\n"
      "  quillet page create <page-id> --title \"Meeting Notes\" --body \"Agenda items...\"\n"
      "  quillet page create <page-id> --title \"Notes\" --file notes.md\n"
      "  quillet page view <page-id> -f md > page.md && quillet page create <page-id> --file page.md\n"
      "  quillet page create <db-id> --db \"Name=Sprint Review\" \"Status=Todo\" "
      "\"Date=2026-03-01\"";
  cmd->args = cli::ArgRule::AtLeast(1);
  cmd->flags
      .String("title", 0, "", "Page title (required for page parent)", &PageCreateOptions::title)
      .String("body", 0, "", "Page body text", &PageCreateOptions::body)
      .String("file", 0, "",
              "Page body from a Markdown file ('-' for standard input; see 'quillet help "
              "markdown')",
              &PageCreateOptions::file)
      .String("base-url", 0, "",
              "Absolute URL that relative links and images in --file are resolved against",
              &PageCreateOptions::base_url)
      .Bool("db", 0, false, "Create under a database (properties as key=value args)",
            &PageCreateOptions::db);
  AddSourceFlag(*cmd, &PageCreateOptions::source);
  cmd->args_completer = FirstArgumentByTitle("");
  SetRun<PageCreateOptions>(
      *cmd, std::move(run),
      {.each = {&PageCreateOptions::parent}, .rest = &PageCreateOptions::assignments});
  return cmd;
}

}  // namespace quillet::commands
