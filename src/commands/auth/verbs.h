#pragma once
#include <memory>

#include "cli/command.h"
#include "commands/run_options.h"

namespace quillet::commands {

// Each verb: its options (flags and arguments), its run function, and its constructor, which
// takes the run function so that a test can see the options a command line gives.

std::unique_ptr<cli::Command> NewAuthCmd();

struct AuthLoginOptions {
  bool with_token = false;
  std::string profile;
  std::string notion_version;  // saved with the profile; empty keeps what it had
};
Result<void> RunAuthLogin(const AuthLoginOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewAuthLoginCmd(RunFn<AuthLoginOptions> run = RunAuthLogin);

struct AuthStatusOptions {};
Result<void> RunAuthStatus(const AuthStatusOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewAuthStatusCmd(RunFn<AuthStatusOptions> run = RunAuthStatus);

struct AuthLogoutOptions {
  std::optional<std::string> profile;
  bool yes = false;
};
Result<void> RunAuthLogout(const AuthLogoutOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewAuthLogoutCmd(RunFn<AuthLogoutOptions> run = RunAuthLogout);

struct AuthDoctorOptions {};
Result<void> RunAuthDoctor(const AuthDoctorOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewAuthDoctorCmd(RunFn<AuthDoctorOptions> run = RunAuthDoctor);

struct AuthSwitchOptions {
  std::optional<std::string> profile;
};
Result<void> RunAuthSwitch(const AuthSwitchOptions& opts, Session& s);
std::unique_ptr<cli::Command> NewAuthSwitchCmd(RunFn<AuthSwitchOptions> run = RunAuthSwitch);

}  // namespace quillet::commands
