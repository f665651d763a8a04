#pragma once
#include <memory>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// Each verb: its options (flags and arguments), its run function, and its constructor, which
// takes the run function so that a test can see the options a command line gives.

std::unique_ptr<cli::Command> NewFileCmd();

struct FileListOptions {};
Result<void> RunFileList(const FileListOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewFileListCmd(RunFn<FileListOptions> run = RunFileList);

struct FileUploadOptions {
  std::string path;
  std::string to;
};
Result<void> RunFileUpload(const FileUploadOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewFileUploadCmd(RunFn<FileUploadOptions> run = RunFileUpload);

}  // namespace quillet::commands
