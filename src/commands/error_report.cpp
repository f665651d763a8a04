#include "commands/error_report.h"

#include <ostream>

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
  ctx.Err() << "Error: " << error.message() << "\n";
  ctx.Err().flush();
  return 1;
}

}  // namespace quillet::commands
