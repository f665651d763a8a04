#pragma once
// A stand-in "xdg-open" on PATH that records how it was called, for the open commands.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {

class FakeOpener {
 public:
  // `delay` holds the opener that long before it records, as a browser would stay open.
  explicit FakeOpener(const std::string& delay = "0") {
    // Argument count, then each argument on its own line; written whole, then renamed, so a
    // reader never sees half a record.
    dir_.Write("bin/xdg-open",
               "#!/bin/sh\n"
               "sleep " +
                   delay +
                   "\n"
                   "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$OPENER_LOG.tmp\"\n"
                   "mv \"$OPENER_LOG.tmp\" \"$OPENER_LOG\"\n",
               0755);
  }

  // Options that put only the fake opener on PATH and leave no token anywhere.
  CliOptions Options() const {
    CliOptions options;
    options.env["PATH"] = dir_.path() + "/bin:/usr/bin:/bin";
    options.env["OPENER_LOG"] = Log();
    options.env["NOTION_TOKEN"] = "<unset>";
    return options;
  }

  // What the opener recorded; empty when it did not run within a few seconds.
  std::string WaitForCall() const {
    for (int i = 0; i < 1000 && !std::filesystem::exists(Log()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!std::filesystem::exists(Log())) return {};
    std::string text = ReadFile(Log());
    std::filesystem::remove(Log());
    return text;
  }

  std::string Log() const { return dir_.path() + "/opened.txt"; }
  std::string Bin() const { return dir_.path() + "/bin"; }

 private:
  TempDir dir_;
};

}  // namespace quillet::testing
