/*
 * Maps file extensions to MIME types. One table is filled from a built-in list, then from
 * mime.types files, then from globs2 files, and whatever the source, an entry passes through Add,
 * which drops malformed ones and keeps the first type given for an extension. That makes the order
 * of loading the order of precedence. The system-wide table is built on first use and shared from
 * then on.
 */
#include "util/mime.h"

#include "util/read_file.h"

namespace quillet::util {
namespace {

// Changes A to Z only, whatever the locale; bytes of UTF-8 sequences pass through unchanged.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A type worth keeping: "major/minor" with optional parameters and no stray characters.
bool LooksLikeType(std::string_view type) {
  std::string_view essence = Trim(type.substr(0, type.find(';')));
  auto slash = essence.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == essence.size()) return false;
  for (char c : essence) {
    // The cast matters where char is signed: bytes of 0x80 and above would otherwise be negative
    // and count as controls.
    if (static_cast<unsigned char>(c) <= 0x20 || c == '"' || c == '\\') return false;
  }
  return true;
}

// Text types are sent with their encoding named; files in these databases are UTF-8 or ASCII
// in practice.
std::string WithCharset(std::string_view type) {
  std::string out(Trim(type));
  std::string lower = AsciiLower(out);
  // Tested on the lowered copy, so "Text/Plain; Charset=x" keeps its own charset; the text
  // returned keeps its case.
  if (lower.starts_with("text/") && lower.find("charset=") == std::string::npos) {
    out += "; charset=utf-8";
  }
  return out;
}

template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A final newline leaves nothing behind it, so it yields no extra empty line. A CR before the
    // LF stays in the line for the callback to strip.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    fn(line);
  }
}

}  // namespace

// Starts at the last dot and includes it: "a.tar.gz" gives ".gz", ".profile" gives itself, and a
// name without a dot gives an empty view. The result points into the argument.
std::string_view FileExtension(std::string_view base_name) {
  auto dot = base_name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base_name.substr(dot);
}

void MimeTable::Add(std::string_view ext, std::string_view type) {
  if (ext.size() < 2 || ext.front() != '.' || !LooksLikeType(type)) return;
  std::string value = WithCharset(type);
  // The first type wins in both maps, but separately: after ".C" and then ".c" with different
  // types, each is found under its exact spelling, while the lowered key ".c" holds the type of
  // ".C".
  if (exact_.find(ext) == exact_.end()) exact_.emplace(std::string(ext), value);
  std::string lower = AsciiLower(ext);
  if (lower_.find(lower) == lower_.end()) lower_.emplace(std::move(lower), std::move(value));
}

void MimeTable::AddMimeTypesText(std::string_view text) {
  ForEachLine(text, [this](std::string_view line) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::string type;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && IsSpace(line[i])) ++i;
      std::size_t start = i;
      while (i < line.size() && !IsSpace(line[i])) ++i;
      if (start == i) break;
      std::string_view word = line.substr(start, i - start);
      // The first word is the type and the later ones are extensions without a dot: "image/jpeg
      // jpeg jpg" adds ".jpeg" and ".jpg". A type standing alone adds nothing.
      if (type.empty()) {
        type = word;
      } else {
        Add("." + std::string(word), type);
      }
    }
  });
}

void MimeTable::AddGlobs2Text(std::string_view text) {
  ForEachLine(text, [this](std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') return;
    auto first = line.find(':');
    if (first == std::string_view::npos) return;
    auto second = line.find(':', first + 1);
    if (second == std::string_view::npos) return;
    std::string_view type = line.substr(first + 1, second - first - 1);
    std::string_view glob = line.substr(second + 1);
    // Drops any flags after the glob: "50:text/x-csrc:*.c:cs" leaves "*.c", from which ".c" is
    // added.
    glob = glob.substr(0, glob.find(':'));
    // Only plain "*.ext" globs name an extension; "*.tar.*", "[Mm]akefile" and the like do not.
    if (glob.size() < 3 || glob.substr(0, 2) != "*.") return;
    std::string_view ext = glob.substr(1);
    if (ext.find_first_of("*?[") != std::string_view::npos) return;
    Add(ext, type);
  });
}

std::string MimeTable::Lookup(std::string_view ext) const {
  if (ext.empty()) return {};
  if (auto it = exact_.find(ext); it != exact_.end()) return it->second;
  // Reached only when the exact spelling is unknown, so ".PNG" finds the type stored for ".png".
  if (auto it = lower_.find(AsciiLower(ext)); it != lower_.end()) return it->second;
  return {};
}

MimeTable BuiltinMimeTable() {
  static constexpr std::pair<std::string_view, std::string_view> kBuiltin[] = {
      {".avif", "image/avif"},
      {".css", "text/css; charset=utf-8"},
      {".gif", "image/gif"},
      {".htm", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".jpeg", "image/jpeg"},
      {".jpg", "image/jpeg"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".pdf", "application/pdf"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".wasm", "application/wasm"},
      {".webp", "image/webp"},
      {".xml", "text/xml; charset=utf-8"},
  };
  MimeTable table;
  for (const auto& [ext, type] : kBuiltin) table.Add(ext, type);
  return table;
}

const MimeTable& SystemMimeTable() {
  static const MimeTable table = [] {
    // Loaded first, so the system's files can add extensions but not change the built-in ones.
    MimeTable t = BuiltinMimeTable();
    // mime.types files first (the administrator's choice), then the freedesktop database,
    // whose lines come sorted by weight so that the first type of an extension is its best.
    for (const char* path : {"/etc/mime.types", "/etc/apache2/mime.types", "/etc/apache/mime.types",
                             "/etc/httpd/conf/mime.types"}) {
      // A file that cannot be read counts as empty and adds nothing.
      t.AddMimeTypesText(ReadWholeFile(path).value_or(""));
    }
    for (const char* path : {"/usr/local/share/mime/globs2", "/usr/share/mime/globs2"}) {
      t.AddGlobs2Text(ReadWholeFile(path).value_or(""));
    }
    return t;
  }();
  return table;
}

std::string TypeByExtension(std::string_view ext) { return SystemMimeTable().Lookup(ext); }

}  // namespace quillet::util
