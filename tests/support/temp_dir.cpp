/*
 * Gives a test a directory of its own, writes files into it with a chosen mode, reads files back
 * whole, and deletes the tree when the object ends.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillet::testing {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/quillet-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it works in base's own buffer.
  if (mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = base;
}

TempDir::~TempDir() {
  std::error_code ec;
  // With an error code, a failed removal does not throw from the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content, int mode) const {
  std::string full = File(name);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  {
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << content;
  }
  // Done once the stream is closed; unlike a mode given at creation, the umask does not reduce it.
  chmod(full.c_str(), static_cast<mode_t>(mode));
  return full;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace quillet::testing
