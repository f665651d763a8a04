// upload_file: a local file sent to the service (as `file upload` does), attached to a page.
#include <boost/json/parse.hpp>
#include <sstream>

#include "commands/file/local_file.h"
#include "commands/file/verbs.h"
#include "commands/session.h"
#include "mcp/tools/common.h"
#include "mcp/tools/registry.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

Result<json::object> UploadFile(CallContext& call, const json::object& args) {
  const std::string path = StringArg(args, "path");
  if (path.empty()) return BadArg("path", "must not be empty");
  // Only a regular file: a device or a pipe named by an agent could block the worker.
  if (!commands::IsRegularFile(path)) return Fail(ErrorKind::kLocalFile, "upload file: " + path + " is not a regular file");
  commands::FileUploadOptions opts{path, ""};
  if (args.contains("page")) {
    auto page = IdArg(args, "page");
    if (!page) return std::unexpected(page.error());
    opts.to = *page;
  }
  // The command's own run, its JSON output caught: the upload object.
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx = call.ctx();
  ctx.out = &out;
  ctx.err = &err;
  ctx.in = &in;
  ctx.out_error = nullptr;
  commands::GlobalOptions globals;
  globals.outputFormat = "json";
  commands::Session session(ctx, globals);
  if (auto done = commands::RunFileUpload(opts, session); !done) return std::unexpected(done.error());
  json::error_code ec;
  json::value upload = json::parse(out.str(), ec);
  if (ec || !upload.is_object()) return Fail("upload file: the reply could not be read");
  json::object result{{"upload_id", StringOf(upload.get_object(), "id")},
                      {"filename", StringOf(upload.get_object(), "filename")}};
  if (!opts.to.empty()) result["attached_to"] = opts.to;
  return result;
}

}  // namespace

Tool UploadFileTool() {
  return {"upload_file", "Upload a local file (a path on this machine); with page, attach it there as a block.",
          ParseSchema(R"({"type":"object","properties":{"path":{"type":"string"},"page":{"type":"string"}},)"
                      R"("required":["path"],"additionalProperties":false})"),
          ParseSchema(R"({"type":"object","properties":{"upload_id":{"type":"string"},"filename":{"type":"string"},)"
                      R"("attached_to":{"type":"string"}}})"),
          {}, UploadFile};
}

}  // namespace quillet::mcp::tools
