#include "commands/block/shared.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "content/markdown_to_blocks.h"
#include "content/write_blocks.h"

namespace quillet::commands {

std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

Result<std::string> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(ErrorKind::kLocalFile, "open " + path + ": " + ErrnoText(errno));
  std::string data;
  struct stat st{};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Fail(ErrorKind::kLocalFile, "read " + path + ": " + ErrnoText(err));
    }
    data.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

Result<boost::json::array> BlocksFromArguments(const BlockContent& content) {
  const std::string file(content.file);
  if (!file.empty()) {
    auto data = ReadWholeFile(file);
    if (!data) return Wrap("read file", data.error());
    return content::parseMarkdownToBlocks(*data);
  }
  const std::string text(content.text);
  if (text.empty()) return Fail("text content or --file is required");
  std::string type(content.type);
  if (type.empty()) type = "paragraph";
  type = content::mapBlockType(type);
  const std::string language = type == "code" ? std::string(content.lang) : std::string();
  boost::json::array blocks;
  blocks.emplace_back(content::makeCommandLineBlock(type, text, language));
  return blocks;
}

}  // namespace quillet::commands
