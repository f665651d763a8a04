/*
 * Builds error messages from errno values: SysError joins the operation and the path to the reason
 * that ErrnoText takes from strerror.
 */
#include "util/os_error.h"

#include <cstring>

namespace quillet::util {

namespace {
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
}  // namespace

std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  // A text of one capital letter is lowered too; an empty text stays empty.
  if (!text.empty() && IsUpper(text[0]) && (text.size() < 2 || !IsUpper(text[1])))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

Error SysError(std::string_view op, std::string_view path, int err, ErrorKind kind) {
  std::string text(op);
  text += ' ';
  text += path;
  text += ": ";
  text += ErrnoText(err);
  return Error(std::move(text), kind);
}

}  // namespace quillet::util
