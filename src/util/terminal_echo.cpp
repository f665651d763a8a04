/*
 * Turns terminal echo off for the life of a guard object and puts the old settings back by one of
 * two routes. The constructor stores settings, descriptor and previous signal actions in statics
 * before it changes the terminal. The destructor then restores them, or the handler does if one of
 * the listed signals arrives first.
 */
#include "util/terminal_echo.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace quillet::util {
namespace {

// One guard at a time: the signal handler needs the saved settings in static storage.
struct termios saved_settings;
// -1 means that no guard is active and the handler has no terminal to restore.
volatile sig_atomic_t saved_fd = -1;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previous_actions[sizeof(kSignals) / sizeof(kSignals[0])];

// Restores the terminal, then lets the signal do what it would have done.
void RestoreAndReraise(int sig) {
  int fd = saved_fd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &saved_settings);
  for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    if (kSignals[i] == sig) sigaction(sig, &previous_actions[i], nullptr);
  }
  // The signal is blocked while its handler runs, so this one is delivered on return, under the
  // action just put back.
  raise(sig);
}

}  // namespace

EchoOff::EchoOff(int fd) : fd_(fd) {
  // A second guard stays inactive while one is active; otherwise it would save the echo-off
  // settings as those to restore.
  if (fd < 0 || saved_fd >= 0 || isatty(fd) != 1) return;
  struct termios settings;
  if (tcgetattr(fd, &settings) != 0) return;
  saved_settings = settings;
  // Set after the settings are stored and before the handlers go in, so a handler never finds a
  // descriptor without its settings.
  saved_fd = fd;

  struct sigaction action {};
  action.sa_handler = RestoreAndReraise;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    sigaction(kSignals[i], &action, &previous_actions[i]);
  }

  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
      sigaction(kSignals[i], &previous_actions[i], nullptr);
    }
    saved_fd = -1;
    return;
  }
  active_ = true;
}

EchoOff::~EchoOff() {
  if (!active_) return;
  // The handlers are still in place here, so a signal during the restore also ends with echo on.
  tcsetattr(fd_, TCSANOW, &saved_settings);
  saved_fd = -1;
  for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
    sigaction(kSignals[i], &previous_actions[i], nullptr);
  }
}

}  // namespace quillet::util
