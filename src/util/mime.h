#pragma once
// Choosing the content type of a file to upload: by extension first (a built-in table, then
// the system's MIME databases), and by the leading bytes when the extension says nothing.
#include <map>
#include <string>
#include <string_view>

namespace quillet::util {

// The part of a file name from its final "." on, the dot included; empty without a dot.
std::string_view FileExtension(std::string_view base_name);

// Extension → type, looked up exactly and then in lower case.
class MimeTable {
 public:
  // Adds `type` for `ext` (".png") unless the extension already has a type: earlier sources
  // take precedence. "text/" types without a charset get "; charset=utf-8".
  void Add(std::string_view ext, std::string_view type);
  // Lines of the mime.types form: "type ext1 ext2 ...", "#" comments.
  void AddMimeTypesText(std::string_view text);
  // Lines of the freedesktop globs2 form: "weight:type:*.ext[:flags]"; other globs skipped.
  void AddGlobs2Text(std::string_view text);

  // Empty when the extension is unknown.
  std::string Lookup(std::string_view ext) const;

 private:
  std::map<std::string, std::string, std::less<>> exact_;
  std::map<std::string, std::string, std::less<>> lower_;
};

// The built-in entries only.
MimeTable BuiltinMimeTable();

// The built-in entries, then those of the system databases that exist (read once per
// process); the built-in entries win over the system's.
const MimeTable& SystemMimeTable();

// SystemMimeTable().Lookup(ext).
std::string TypeByExtension(std::string_view ext);

// The type the WHATWG MIME Sniffing rules for an unknown type give for the leading bytes of
// a resource (at most the first 512 are looked at): "application/octet-stream" when no rule
// matches; "text/plain; charset=utf-8" for bytes free of binary control characters.
std::string SniffContentType(std::string_view data);

}  // namespace quillet::util
