// Writes the man pages (one per command) and the shell completion files from the command tree
// itself, so they say exactly what --help says. Run at build time:
//   quillet_gen_docs OUTDIR   →  OUTDIR/man1/*.1, OUTDIR/completions/{quillet.bash,_quillet,quillet.fish}
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/command.h"
#include "cli/completion.h"
#include "commands/root.h"
#include "core/constants.h"

namespace {

namespace fs = std::filesystem;
using quillet::cli::Command;

// roff text: backslashes and hyphens escaped, no line may start a request.
std::string Roff(const std::string& text) {
  std::string out;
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

std::string PageName(const Command& cmd) {
  std::string path = cmd.Path();
  for (auto& c : path)
    if (c == ' ') c = '-';
  return path;
}

bool Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::cerr << "gen_docs: cannot write " << file << "\n";
  return static_cast<bool>(out);
}

bool WriteManPage(const Command& cmd, const fs::path& dir) {
  std::string name = PageName(cmd);
  std::string upper = name;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string page;
  page += ".TH \"" + upper + "\" \"1\" \"\" \"quillet " + std::string(quillet::kVersion) +
          "\" \"User Commands\"\n";
  page += ".SH NAME\n" + Roff(name) + " \\- " + Roff(cmd.short_help) + "\n";
  page += ".SH DESCRIPTION\n.nf\n" + Roff(quillet::cli::HelpText(cmd)) + ".fi\n";
  if (cmd.parent() != nullptr) {
    page += ".SH SEE ALSO\n";
    std::string parent = PageName(*cmd.parent());
    page += ".BR " + Roff(parent) + " (1)\n";
  }
  return Write(dir / (name + ".1"), page);
}

bool WalkManPages(const Command& cmd, const fs::path& dir) {
  if (cmd.hidden) return true;
  bool ok = WriteManPage(cmd, dir);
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
  fs::remove_all(out / "man1", ec);  // pages of removed commands must not linger
  fs::create_directories(out / "man1", ec);
  fs::create_directories(out / "completions", ec);
  if (ec) {
    std::cerr << "gen_docs: " << ec.message() << "\n";
    return 1;
  }
  auto root = quillet::NewRootCmd();
  bool ok = WalkManPages(*root, out / "man1");
  ok = Write(out / "completions" / "quillet.bash", quillet::cli::BashCompletionScript("quillet", true)) && ok;
  ok = Write(out / "completions" / "_quillet", quillet::cli::ZshCompletionScript("quillet", true)) && ok;
  ok = Write(out / "completions" / "quillet.fish", quillet::cli::FishCompletionScript("quillet", true)) && ok;
  return ok ? 0 : 1;
}
