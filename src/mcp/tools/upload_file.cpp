// upload_file: a local file sent to the service (as `file upload` does), attached to a page.
#include <boost/json/parse.hpp>
#include <sstream>

#include "commands/file/local_file.h"
#include "commands/file/upload_block.h"
#include "commands/file/verbs.h"
#include "content/append_children.h"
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
  auto parent = OptionalIdArg(args, "parent");
  if (!parent) return std::unexpected(parent.error());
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
  const json::object& made = upload.get_object();
  const std::string upload_id = StringOf(made, "id");
  json::object result{{"upload_id", upload_id}, {"filename", StringOf(made, "filename")}};
  if (!*parent) return result;
  // Attached here rather than by the command, so that the new block's ID can be told.
  std::string content_type = StringOf(made, "content_type");
  if (content_type.empty()) content_type = "application/octet-stream";
  const std::string type = commands::blockTypeFor(content_type);
  json::object block{{"object", "block"}, {"type", type}};
  block[type] = {{"type", "file_upload"}, {"file_upload", {{"id", upload_id}}}};
  auto attached = content::AppendChildren(call.Client(), **parent, json::array{std::move(block)}, nullptr);
  if (!attached)
    return Wrap("attach file (the upload itself succeeded: " + upload_id + ")", attached.error());
  const json::array ids = CreatedIds(*attached);
  result["parent"] = **parent;
  if (!ids.empty()) result["block_id"] = ids.front();
  return result;
}

}  // namespace

Tool UploadFileTool() {
  return {"upload_file", "Upload a local file (a path on this machine); with parent (page or block), add it there as a block.",
          ParseSchema(R"({"type":"object","properties":{"path":{"type":"string"},"parent":{"type":"string"}},)"
                      R"("required":["path"],"additionalProperties":false})"),
          ParseSchema(R"({"type":"object","properties":{"upload_id":{"type":"string"},"filename":{"type":"string"},)"
                      R"("parent":{"type":"string"},"block_id":{"type":"string"}}})"),
          {}, UploadFile};
}

}  // namespace quillet::mcp::tools
