// Markdown → blocks on 1 MB of Markdown, and rendering a 10,000-block tree as text and as
// Markdown. Prints the best of several runs of each in milliseconds; the budget is 50 ms.
#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "content/markdown_to_blocks.h"
#include "content/render_markdown.h"
#include "content/render_text.h"

namespace json = boost::json;
using quillet::content::ParseMarkdownToBlocks;

namespace {

// Cycles through the sample lines until at least `bytes` bytes are written. The size is checked
// before a line goes in, so the last one stays whole: the text may run over by part of a line and
// may stop mid-cycle, for instance inside the code fence.
std::string MakeMarkdown(std::size_t bytes) {
  static const char* kLines[] = {
      "# Quarterly pricing review",
      "",
      "Plain paragraph with **some words** about the *plans*, the `prices` and the "
      "[rollout](https://example.com/rollout) schedule, $x^2$ included.",
      "- A bullet point that names a plan and a price",
      "  - A nested point under it",
      "- [ ] An open task for the team",
      "- [x] A finished task",
      "12. A numbered step of the rollout",
      "> A quote from a customer interview, kept short.",
      "---",
      "```python",
      "def price(plan):",
      "    return plan.base * 1.08",
      "```",
      "## Second level heading",
      "### Third level heading",
      "",
      "| Plan | Price |",
      "|---|---|",
      "| Team | $29 |",
      "",
  };
  std::string out;
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    out += kLines[i % (sizeof kLines / sizeof *kLines)];
    out += '\n';
  }
  return out;
}

// Builds one childless block whose type-specific member sits under a key equal to `type`, so a
// "quote" block has its text in block["quote"]["rich_text"].
json::object Block(const char* type, int n) {
  std::string text = "Block number " + std::to_string(n) + " with a sentence of ordinary length.";
  json::object rich;
  rich["type"] = "text";
  rich["text"] = {{"content", text}, {"link", nullptr}};
  rich["annotations"] = {{"bold", false}, {"italic", false}, {"code", false}};
  rich["plain_text"] = text;
  rich["href"] = nullptr;
  json::object member;
  member["rich_text"] = json::array{rich};
  member["color"] = "default";
  // The std::string makes this compare characters; two plain char pointers would compare
  // addresses.
  if (std::string(type) == "to_do") member["checked"] = n % 2 == 0;
  if (std::string(type) == "code") member["language"] = "go";
  json::object block;
  block["object"] = "block";
  // Adding n to a 12-digit base keeps the last id group at 12 digits: n = 9999 gives 100000009999.
  block["id"] = "0c3f5b8e-1d2a-4c5b-9e7f-" + std::to_string(100000000000 + n);
  block["type"] = type;
  block["has_children"] = false;
  block[type] = std::move(member);
  return block;
}

// 1,000 top-level blocks, each with 9 children: 10,000 blocks.
json::array MakeTree() {
  static const char* kTypes[] = {"paragraph",
                                 "heading_2",
                                 "bulleted_list_item",
                                 "to_do",
                                 "numbered_list_item",
                                 "quote",
                                 "toggle",
                                 "code",
                                 "callout"};
  json::array top;
  int n = 0;
  for (int i = 0; i < 1000; ++i) {
    json::object parent = Block("toggle", n++);
    json::array children;
    // The bound 9 must match the length of kTypes.
    for (int j = 0; j < 9; ++j) children.emplace_back(Block(kTypes[j], n++));
    // Block() set this to false, so it has to be overwritten once children are attached.
    parent["has_children"] = true;
    parent["_children"] = std::move(children);
    top.emplace_back(std::move(parent));
  }
  return top;
}

// Keeps the fastest of seven runs, since interference from the rest of the machine can only add
// time. `run` returns a size that is summed and tested at the end, which keeps its result in use.
double BestMs(const std::function<std::size_t()>& run) {
  double best = 1e9;
  std::size_t sink = 0;
  for (int i = 0; i < 7; ++i) {
    const auto start = std::chrono::steady_clock::now();
    sink += run();
    // The clock is read before any printing, so verbose output is not timed.
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
    if (std::getenv("BENCH_VERBOSE")) std::printf("  run %d: %.2f ms\n", i, took.count());
  }
  if (sink == 0) std::puts("(empty result)");
  return best;
}

}  // namespace

int main() {
  const std::string markdown = MakeMarkdown(1 << 20);
  // The temporary array is destroyed inside the lambda, so freeing the blocks counts towards the
  // time.
  const double parse = BestMs([&] { return ParseMarkdownToBlocks(markdown).size(); });
  const json::array tree = MakeTree();
  // Each run starts with a new string, so growing the output buffer is part of the measurement.
  const double text = BestMs([&] {
    std::string out;
    for (const json::value& b : tree)
      quillet::content::RenderBlockRecursive(out, b.get_object(), 0);
    return out.size();
  });
  const double md = BestMs([&] {
    std::string out;
    quillet::content::RenderMarkdown(out, tree);
    return out.size();
  });
  // The block count comes from one more parse, outside the timed runs.
  std::printf("ParseMarkdownToBlocks, 1 MB:        %7.2f ms (%zu blocks)\n", parse,
              ParseMarkdownToBlocks(markdown).size());
  std::printf("RenderBlockRecursive, 10,000 blocks: %7.2f ms\n", text);
  std::printf("RenderMarkdown, 10,000 blocks:       %7.2f ms\n", md);
  // The comparison is strict: exactly 50 ms fails.
  const bool ok = parse < 50 && text < 50 && md < 50;
  std::printf("%s (budget 50 ms each)\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
