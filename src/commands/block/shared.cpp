#include "commands/block/shared.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "client/client.h"
#include "content/markdown_to_blocks.h"
#include "content/write_blocks.h"
#include "render/json.h"
#include "util/safe_text.h"

namespace quillet::commands {

Result<void> PrintReply(const cli::Invocation& inv, std::string_view raw) {
  auto reply = client::DecodeObject(raw);
  if (!reply) return Wrap("parse response", reply.error());
  return render::JSONFromSource(inv.ctx, *reply, raw);
}

std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

Result<std::string> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open " + path + ": " + ErrnoText(errno));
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
      return Fail("read " + path + ": " + ErrnoText(err));
    }
    data.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

void WriteOut(const cli::Invocation& inv, std::string_view text) {
  // Rendered blocks carry the service's text: made safe for the terminal, lines kept.
  const std::string safe = util::SafeText(text, util::LineBreaks::kKeep);
  inv.ctx.Out().write(safe.data(), static_cast<std::streamsize>(safe.size()));
}

Result<boost::json::array> BlocksFromArguments(const cli::Invocation& inv) {
  const std::string file = inv.flags.String("file");
  if (!file.empty()) {
    auto data = ReadWholeFile(file);
    if (!data) return Wrap("read file", data.error());
    return content::parseMarkdownToBlocks(*data);
  }
  const std::string text = inv.args.size() > 1 ? inv.args[1] : std::string();
  if (text.empty()) return Fail("text content or --file is required");
  std::string type = inv.flags.String("type");
  if (type.empty()) type = "paragraph";
  type = content::mapBlockType(type);
  const std::string language = type == "code" ? inv.flags.String("lang") : std::string();
  boost::json::array blocks;
  blocks.emplace_back(content::makeCommandLineBlock(type, text, language));
  return blocks;
}

}  // namespace quillet::commands
