/*
 * Refuses a read-only target before creating the atomic file, and deletes its temporary file on
 * SIGINT or SIGTERM. The path, flag and previous handlers are globals because a signal handler
 * receives no object. The guard's constructor fills them; its destructor disarms and restores.
 */
#include "commands/db/export_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace quillet::commands {
namespace {

// Only async-signal-safe calls in the handler.
char g_temp_path[PATH_MAX + 1];
volatile std::sig_atomic_t g_temp_armed = 0;
struct sigaction g_previous_int, g_previous_term;

// The re-raised signal stays pending until this returns, then ends the process with the signal's
// own status.
void RemoveTempAndStop(int sig) {
  if (g_temp_armed) ::unlink(g_temp_path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

Result<util::AtomicFile> CreateExportFile(const std::string& path, bool force) {
  // A file made read-only was meant to stay as it is.
  struct stat st {};
  // One write bit of the three is enough: 0444 is refused, 0464 passes.
  if (!force && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
    return Fail(ErrorKind::kOutput,
                "open " + path + ": the file is read-only (use --force to replace it)");
  return util::AtomicFile::Create(path, 0666);  // as a plain create would make it
}

RemoveOnInterrupt::RemoveOnInterrupt(const std::string& temp) {
  if (temp.empty() || temp.size() > PATH_MAX) return;
  std::memcpy(g_temp_path, temp.c_str(), temp.size() + 1);
  g_temp_armed = 1;
  struct sigaction action {};
  action.sa_handler = RemoveTempAndStop;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, nullptr, &g_previous_int);
  ::sigaction(SIGTERM, nullptr, &g_previous_term);
  if (g_previous_int.sa_handler != SIG_IGN) ::sigaction(SIGINT, &action, nullptr);
  if (g_previous_term.sa_handler != SIG_IGN) ::sigaction(SIGTERM, &action, nullptr);
}

RemoveOnInterrupt::~RemoveOnInterrupt() {
  if (!g_temp_armed) return;
  // Disarmed first: a signal arriving before the old handlers are back then unlinks nothing.
  g_temp_armed = 0;
  ::sigaction(SIGINT, &g_previous_int, nullptr);
  ::sigaction(SIGTERM, &g_previous_term, nullptr);
}

}  // namespace quillet::commands
