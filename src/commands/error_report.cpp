#include "commands/error_report.h"

#include <ostream>

#include "util/safe_text.h"

namespace quillet::commands {

int ReportError(const Context& ctx, const Error& error) {
  switch (error.kind()) {
    case ErrorKind::kPipeClosed:
      // The reader has all it wanted: nothing to say, and nothing went wrong.
      return 0;
    case ErrorKind::kGeneric:
    case ErrorKind::kUsage:
    case ErrorKind::kService:
    case ErrorKind::kRateLimited:
    case ErrorKind::kNetwork:
    case ErrorKind::kOutput:
    case ErrorKind::kLocalFile:
    case ErrorKind::kCancelled:
      break;
  }
  // Error lines carry the service's text too: made safe for the terminal.
  ctx.Err() << "Error: " << util::SafeText(error.message(), util::LineBreaks::kKeep) << "\n";
  ctx.Err().flush();
  return 1;
}

}  // namespace quillet::commands
