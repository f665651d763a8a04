#pragma once
// The page edit file: its content, its lifetime and what comes back from it.
#include <string>
#include <string_view>
#include <utility>

#include "core/context.h"
#include "core/error.h"

namespace quillet::commands {

// A private temporary file (0600) removed when this goes out of scope, unless kept because it
// holds an edit that was not written.
class EditFile {
 public:
  EditFile() = default;
  ~EditFile();
  EditFile(const EditFile&) = delete;
  EditFile& operator=(const EditFile&) = delete;

  // Creates "quillet-edit-*.md" in TMPDIR (or /tmp) and writes `content` to it.
  Result<void> Create(const Context& ctx, std::string_view content);
  const std::string& path() const { return path_; }
  // Leaves the file in place; returns its path.
  std::string Keep() { return std::exchange(path_, std::string()); }

 private:
  std::string path_;
};

}  // namespace quillet::commands
