// Peak memory of Markdown → blocks on inputs built to make it grow: one bare URL of several
// megabytes, and thousands of nested quotes or list items. Run one case per process (peak
// resident size is per process):
//   markdown_memory_bench url|quotes|lists|plain MEGABYTES
// prints the case, the input size and the peak resident size in MB. Memory should stay a
// small multiple of the input (plain Markdown of the same size is the yardstick).
#include <sys/resource.h>

#include <boost/json.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/markdown_to_blocks.h"

namespace {

std::string Input(std::string_view kind, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + 64);
  if (kind == "url") {
    out = "https://e.com/";
    while (out.size() < bytes) out += "a.";
  } else if (kind == "quotes") {
    out.assign(bytes, '>');
    out += " deep";
  } else if (kind == "lists") {
    while (out.size() < bytes) out += "- ";
    out += "deep";
  } else {
    while (out.size() < bytes) out += "Plain words in a paragraph of *ordinary* text.\n\n";
  }
  return out;
}

double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: markdown_memory_bench url|quotes|lists|plain MEGABYTES\n");
    return 2;
  }
  const std::size_t bytes = static_cast<std::size_t>(std::atof(argv[2]) * 1024 * 1024);
  const std::string input = Input(argv[1], bytes);
  const double before = PeakMb();
  const boost::json::array blocks = quillet::content::ParseMarkdownToBlocks(input);
  std::printf("%s: input %.1f MB, %zu blocks, peak %.1f MB (%.1f MB before parsing)\n", argv[1],
              static_cast<double>(input.size()) / (1024.0 * 1024.0), blocks.size(), PeakMb(),
              before);
  return 0;
}
