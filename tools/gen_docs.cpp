// Writes the man pages (one per command, one per help topic) and the shell completion files
// from the command tree itself, so they say exactly what --help says. Run at build time:
//   quillet_gen_docs OUTDIR  →  OUTDIR/man1/*.1, OUTDIR/man7/*.7,
//                               OUTDIR/completions/{quillet.bash,_quillet,quillet.fish}
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/completion.h"
#include "cli/help_topics.h"
#include "cli/tree.h"
#include "commands/root.h"
#include "core/constants.h"

namespace {

namespace fs = std::filesystem;
using quillet::cli::Command;
using quillet::cli::FlagSpec;

// roff text: backslashes and hyphens escaped, no line may start a request.
std::string Roff(std::string_view text) {
  std::string out;
  // Starts true so that a leading dot or quote in the very first line is guarded as well: ".nf"
  // becomes "\&.nf", which prints as text instead of running as a request.
  bool line_start = true;
  for (char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
  return s;
}

// Text kept as it stands (aligned columns, command lines).
std::string Verbatim(std::string_view text) { return ".nf\n" + Roff(TrimEnd(text)) + "\n.fi\n"; }

// Gives at least one line, even for empty text, and a final newline yields an empty last line. The
// lines are views into the text passed in.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    auto nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text = text.substr(nl + 1);
  }
  return lines;
}

// "  TERM   text" lines with deeper-indented continuations (the layout of the environment and
// exit status topics) as tagged paragraphs; empty when the block has another layout.
std::string DefinitionList(std::string_view block) {
  std::string out;
  bool open = false;
  for (std::string_view line : LinesOf(block)) {
    // Must be tested before the two-space case below, because a deeper-indented line also starts
    // with two spaces.
    if (line.starts_with("   ")) {
      // A continuation with no term before it means this is not a list; the empty result makes
      // Paragraphs keep the block verbatim.
      if (!open) return {};
      while (line.starts_with(' ')) line.remove_prefix(1);
      out += Roff(line) + "\n";
      continue;
    }
    if (!line.starts_with("  ") || line.size() < 3) return {};
    line.remove_prefix(2);
    // The first run of two spaces ends the term. "  NAME   some text" loses its indent, the gap is
    // found at 4, and the parts are "NAME" and "some text". With no gap the whole line is the
    // term, accepted only if it is one word or has a comma-separated list in it.
    auto gap = line.find("  ");
    std::string_view term = line.substr(0, gap);
    std::string_view text = gap == std::string_view::npos ? "" : line.substr(gap);
    while (text.starts_with(' ')) text.remove_prefix(1);
    // A term is a word or a list of names, never a sentence.
    if (gap == std::string_view::npos && term.find(' ') != std::string_view::npos &&
        term.find(", ") == std::string_view::npos)
      return {};
    // The line after .TP is the tag; whatever follows, including later continuation lines, becomes
    // its indented body.
    out += ".TP\n\\fB" + Roff(term) + "\\fR\n";
    if (!text.empty()) out += Roff(text) + "\n";
    open = true;
  }
  return out;
}

// Paragraphs separated by blank lines, filled by the formatter but breaking where the text
// breaks its lines; indented blocks are lists of terms or kept as they stand.
std::string Paragraphs(std::string_view text) {
  std::string out;
  std::string_view rest = TrimEnd(text);
  while (!rest.empty()) {
    auto blank = rest.find("\n\n");
    std::string_view para = rest.substr(0, blank);
    // The first character decides for the whole paragraph: an indented start is tried as a
    // definition list first, then kept verbatim.
    if (para.starts_with(' ')) {
      std::string list = DefinitionList(para);
      out += list.empty() ? ".PP\n" + Verbatim(para) : list;
    } else {
      out += ".PP\n";
      auto lines = LinesOf(para);
      // A line that continues a sentence is joined; one that starts anew keeps its break.
      for (std::size_t i = 0; i < lines.size(); ++i) {
        out += Roff(lines[i]) + "\n";
        // Indexing [0] is in range: a paragraph ends before the first double newline and trailing
        // newlines are trimmed, so no line after the first is empty. A next line starting with a
        // capital, digit or symbol gets a break; a lowercase one flows on.
        if (i + 1 < lines.size() && !std::islower(static_cast<unsigned char>(lines[i + 1][0])))
          out += ".br\n";
      }
    }
    if (blank == std::string_view::npos) break;
    rest = rest.substr(blank + 2);
    while (rest.starts_with('\n')) rest.remove_prefix(1);
  }
  return out;
}

// Turns the command path into a page name, so "quillet a b" becomes "quillet-a-b". The file name,
// the title and the SEE ALSO references all come from here and so agree.
std::string PageName(const Command& cmd) {
  std::string path = cmd.Path();
  std::replace(path.begin(), path.end(), ' ', '-');
  return path;
}

std::string Header(const std::string& name, const char* section, const std::string& title) {
  std::string upper = name;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The empty third field is the date, so the page does not change with the day it is built.
  return ".TH \"" + upper + "\" \"" + section + "\" \"\" \"quillet " +
         std::string(quillet::kVersion) + "\" \"" + title + "\"\n";
}

// The long help splits into what the command does and its examples.
struct About {
  std::string description;
  std::vector<std::string> examples;
};
// Splits at the last "Examples:" line, and only if the marker starts a line; otherwise the whole
// text is the description and there are no examples. Without long help, the short help is used.
About SplitAbout(const Command& cmd) {
  About about;
  const std::string& text = cmd.long_help.empty() ? cmd.short_help : cmd.long_help;
  const std::string marker = "Examples:\n";
  auto at = text.rfind(marker);
  if (at == std::string::npos || (at != 0 && text[at - 1] != '\n')) {
    about.description = text;
    return about;
  }
  about.description = text.substr(0, at);
  std::string_view rest = std::string_view(text).substr(at + marker.size());
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    while (line.starts_with(' ')) line.remove_prefix(1);
    // Indentation and blank lines are dropped, so each remaining line after the marker counts as
    // one example.
    if (!line.empty()) about.examples.emplace_back(line);
    if (nl == std::string_view::npos) break;
    rest = rest.substr(nl + 1);
  }
  return about;
}

std::string FlagItems(const std::vector<FlagSpec>& flags) {
  std::string out;
  for (const auto& f : flags) {
    std::string varname, usage;
    // Fills varname and usage; an empty varname means the flag is shown without a value.
    quillet::cli::detail::FlagValueAndUsage(f, varname, usage);
    out += ".TP\n";
    if (f.shorthand != 0) out += "\\fB\\-" + std::string(1, f.shorthand) + "\\fR, ";
    out += "\\fB\\-\\-" + Roff(f.name) + "\\fR";
    if (!varname.empty()) out += " \\fI" + Roff(varname) + "\\fR";
    out += "\n" + Roff(usage + quillet::cli::detail::FlagDefaultSuffix(f));
    if (f.type == quillet::cli::FlagType::kStringList) out += " (may be given more than once)";
    out += "\n";
  }
  return out;
}

// The parent, the subcommands and, on the root, the topics.
std::string SeeAlso(const Command& cmd) {
  std::vector<std::string> refs;
  if (cmd.parent() != nullptr) refs.push_back(Roff(PageName(*cmd.parent())) + " (1)");
  for (const auto& child : cmd.children())
    if (!child->hidden) refs.push_back(Roff(PageName(*child)) + " (1)");
  for (const auto& t : cmd.help_topics) refs.push_back("quillet\\-" + Roff(t.name) + " (7)");
  std::string out = ".SH SEE ALSO\n";
  // .BR sets its arguments in alternating bold and roman with no space between, giving a bold name
  // followed by "(1),". The last reference gets no comma.
  for (std::size_t i = 0; i < refs.size(); ++i)
    out += ".BR " + refs[i] + (i + 1 < refs.size() ? "," : "") + "\n";
  return out;
}

std::string TopicBody(const Command& root, std::string_view name) {
  const auto* topic = quillet::cli::FindHelpTopic(root, name);
  // An unknown topic gives empty text, which leaves the section with its heading alone.
  return topic != nullptr ? Paragraphs(topic->text) : std::string();
}

std::string ManPage(const Command& cmd) {
  // The cast is needed only to call root(); the result is bound as const, so nothing is changed
  // through it.
  const Command& root = const_cast<Command&>(cmd).root();
  const std::string name = PageName(cmd);
  About about = SplitAbout(cmd);
  std::string page = Header(name, "1", "User Commands");
  page += ".SH NAME\n" + Roff(name) + " \\- " + Roff(cmd.short_help) + "\n";

  page += ".SH SYNOPSIS\n.nf\n";
  // A command that both runs and has subcommands gets two synopsis lines; .nf keeps them apart.
  if (cmd.run) page += Roff(quillet::cli::UseLine(cmd)) + "\n";
  if (quillet::cli::detail::HasAvailableChildren(cmd)) page += Roff(cmd.Path()) + " [command]\n";
  page += ".fi\n";

  page += ".SH DESCRIPTION\n" + Paragraphs(about.description);
  if (quillet::cli::detail::HasAvailableChildren(cmd)) {
    page += ".SS Commands\n";
    for (const auto& child : cmd.children()) {
      if (!quillet::cli::detail::IsAvailable(*child)) continue;
      page += ".TP\n\\fB" + Roff(child->Path()) + "\\fR\n" + Roff(child->short_help) + "\n";
    }
  }

  // Both flag lists rely on main having added the default flags to the whole tree first.
  const auto local = quillet::cli::detail::LocalFlagsForDisplay(cmd);
  const auto global = quillet::cli::detail::InheritedFlagsForDisplay(cmd);
  page += ".SH OPTIONS\n" + FlagItems(local);
  if (!global.empty()) page += ".SS Global options\n" + FlagItems(global);

  if (!about.examples.empty()) {
    page += ".SH EXAMPLES\n.nf\n";
    for (const auto& e : about.examples) page += Roff(e) + "\n";
    page += ".fi\n";
  }
  page += ".SH ENVIRONMENT\n" + TopicBody(root, "environment");
  page +=
      ".SH FILES\n.TP\n\\fI$XDG_CONFIG_HOME/quillet/config.json\\fR\n"
      "The saved profiles (names, tokens, workspaces), readable by the owner only.\n"
      "Without XDG_CONFIG_HOME: \\fI~/.config/quillet/config.json\\fR.\n";
  page += ".SH EXIT STATUS\n" + TopicBody(root, "exit-codes");
  page += SeeAlso(cmd);
  return page;
}

std::string TopicPage(const quillet::cli::HelpTopic& topic) {
  const std::string name = "quillet-" + topic.name;
  std::string page = Header(name, "7", "Miscellaneous");
  page += ".SH NAME\n" + Roff(name) + " \\- " + Roff(topic.short_help) + "\n";
  page += ".SH DESCRIPTION\n" + Paragraphs(topic.text);
  page += ".SH SEE ALSO\n.BR quillet (1)\n";
  return page;
}

bool Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing before the check flushes the buffer, so a late write error such as a full disk is
  // reported too. A failed open also ends up here.
  out.close();
  if (!out) std::cerr << "gen_docs: cannot write " << file << "\n";
  return static_cast<bool>(out);
}

bool WalkManPages(const Command& cmd, const fs::path& dir) {
  // Stops at a hidden command, so its subcommands get no pages either.
  if (cmd.hidden) return true;
  bool ok = Write(dir / (PageName(cmd) + ".1"), ManPage(cmd));
  // The recursive call stands left of && so that the remaining pages are still written after a
  // failure; the same order is used for the writes in main.
  for (const auto& child : cmd.children()) ok = WalkManPages(*child, dir) && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillet_gen_docs OUTDIR\n";
    return 2;
  }
  fs::path out = argv[1];
  std::error_code ec;
  // Pages of removed commands must not linger.
  fs::remove_all(out / "man1", ec);
  fs::remove_all(out / "man7", ec);
  fs::create_directories(out / "man1", ec);
  fs::create_directories(out / "man7", ec);
  fs::create_directories(out / "completions", ec);
  if (ec) {
    std::cerr << "gen_docs: " << ec.message() << "\n";
    return 1;
  }
  auto root = quillet::NewRootCmd();
  // The framework adds -h/--help (and -v/--version) as a run passes a command; pages list them too.
  std::vector<Command*> stack{root.get()};
  // Visits the whole tree, hidden commands included, and must finish before any page is written.
  // The stack holds plain pointers; root keeps the commands alive.
  while (!stack.empty()) {
    Command* c = stack.back();
    stack.pop_back();
    quillet::cli::detail::EnsureDefaultFlags(*c);
    for (const auto& child : c->children()) stack.push_back(child.get());
  }
  bool ok = WalkManPages(*root, out / "man1");
  for (const auto& topic : root->help_topics)
    ok = Write(out / "man7" / ("quillet-" + topic.name + ".7"), TopicPage(topic)) && ok;
  ok = Write(out / "completions" / "quillet.bash",
             quillet::cli::BashCompletionScript("quillet", true)) &&
       ok;
  ok =
      Write(out / "completions" / "_quillet", quillet::cli::ZshCompletionScript("quillet", true)) &&
      ok;
  ok = Write(out / "completions" / "quillet.fish",
             quillet::cli::FishCompletionScript("quillet", true)) &&
       ok;
  // Exit status 1 means a directory or file could not be written; 2, above, means wrong usage.
  return ok ? 0 : 1;
}
