#include "commands/block/shared.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <sys/stat.h>
#include <unistd.h>

#include "content/append_children.h"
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

Result<std::string> ReadFileOrStdin(const Context& ctx, const std::string& path) {
  if (path != "-") return ReadWholeFile(path);
  std::string data;
  char chunk[65536];
  std::istream& in = ctx.In();
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    data.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return Fail("read standard input: input/output error");
  return data;
}

Result<boost::json::array> MarkdownFileBlocks(const Context& ctx, const std::string& path) {
  auto data = ReadFileOrStdin(ctx, path);
  if (!data) return Wrap("read file", data.error());
  boost::json::array blocks = content::parseMarkdownToBlocks(*data);
  // Refused before the first request, so that a long document is never left half written.
  if (auto fits = content::CheckBlockLimits(blocks); !fits) return Wrap("check blocks", fits.error());
  return blocks;
}

Result<boost::json::array> BlocksFromArguments(const BlockContent& content, const Context& ctx) {
  const std::string file(content.file);
  if (!file.empty()) return MarkdownFileBlocks(ctx, file);
  const std::string text(content.text);
  std::string type(content.type);
  if (type.empty()) type = "paragraph";
  type = content::mapBlockType(type);
  if (type == "divider") {
    if (!text.empty()) return Fail("a divider holds no text: leave out the text argument");
  } else if (text.empty()) {
    return Fail("text content or --file is required");
  }
  const std::string language = type == "code" ? std::string(content.lang) : std::string();
  boost::json::array blocks;
  blocks.emplace_back(content::makeCommandLineBlock(type, text, language));
  return blocks;
}

}  // namespace quillet::commands
