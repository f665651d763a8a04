#include "commands/page/edit_apply.h"

#include <csignal>

#include "content/edit_writes.h"
#include "core/clock.h"

namespace quillet::commands {

namespace {

// The volatile sig_atomic_t type is what a signal handler may portably write.
volatile std::sig_atomic_t g_interrupted = 0;

void NoteInterrupt(int) {
  g_interrupted = 1;
  MarkInterrupted();  // ends a wait for the service at once (core/clock.h)
}

// While alive, Ctrl-C only raises a flag that the write loop reads between requests.
class InterruptGuard {
 public:
  InterruptGuard() {
    g_interrupted = 0;
    ClearInterrupted();
    struct sigaction note {};
    note.sa_handler = NoteInterrupt;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &note, &previous_);
  }
  ~InterruptGuard() {
    ::sigaction(SIGINT, &previous_, nullptr);
    ClearInterrupted();
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  bool Interrupted() const { return g_interrupted != 0; }

 private:
  struct sigaction previous_ {};
};

}  // namespace

EditOutcome ApplyEditPlan(client::Client& c, const content::EditPlan& plan) {
  EditOutcome outcome;
  InterruptGuard guard;
  for (const content::EditChange& change : plan.changes) {
    if (guard.Interrupted()) {
      outcome.interrupted = true;
      return outcome;
    }
    // Each change counts its own blocks: a failed insert reports only what it wrote itself.
    content::ChangeWrite write;
    auto done = content::ApplyEditChange(c, change, write);
    if (!done) {
      outcome.partial = write.written;
      outcome.conflict = write.conflict;
      // Ctrl-C ended a wait of this change (a 429's): the client sent nothing more.
      if (guard.Interrupted() && done.error().kind() == ErrorKind::kCancelled) {
        outcome.interrupted = true;
        return outcome;
      }
      outcome.failure = done.error();
      return outcome;
    }
    outcome.replies.push_back(std::move(write.reply));
    ++outcome.applied;
  }
  // Ctrl-C during the last write: everything was written all the same.
  return outcome;
}

}  // namespace quillet::commands
