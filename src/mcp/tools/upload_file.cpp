// upload_file: a local file sent to the service (as `file upload` does), attached to a page.
#include "content/append_children.h"
#include "files/local_file.h"
#include "files/upload.h"
#include "files/upload_block.h"
#include "mcp/tools/common.h"
#include "mcp/tools/registry.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

Result<json::object> UploadFile(CallContext& call, const json::object& args) {
  const std::string path = StringArg(args, "path");
  if (path.empty()) return BadArg("path", "must not be empty");
  // Only a regular file: a device or a pipe named by an agent could block the worker.
  if (!files::IsRegularFile(path))
    return Fail(ErrorKind::kLocalFile, "upload file: " + path + " is not a regular file");
  auto parent = OptionalIdArg(args, "parent");
  if (!parent) return std::unexpected(parent.error());
  // On the worker's own client: its pacing, its --debug trace, and waits that end on cancellation.
  auto made = files::UploadLocalFile(call.Client(), call.ctx(), path);
  if (!made) return std::unexpected(made.error());
  json::object result{{"upload_id", made->id}, {"filename", StringOf(made->upload, "filename")}};
  if (!*parent) return result;
  // Attached here rather than as the command does it, so that the new block's ID can be told.
  auto attached = content::AppendChildren(
      call.Client(), **parent, json::array{files::UploadBlock(made->id, made->content_type)},
      nullptr);
  if (!attached)
    return Wrap("attach file (the upload itself succeeded: " + made->id + ")", attached.error());
  const json::array ids = CreatedIds(*attached);
  result["parent"] = **parent;
  if (!ids.empty()) result["block_id"] = ids.front();
  return result;
}

}  // namespace

Tool UploadFileTool() {
  return {
      "upload_file",
      "Upload a local file (a path on this machine); with parent (page or block), add it there as a block.",
      ParseSchema(
          R"({"type":"object","properties":{"path":{"type":"string"},"parent":{"type":"string"}},)"
          R"("required":["path"],"additionalProperties":false})"),
      ParseSchema(
          R"({"type":"object","properties":{"upload_id":{"type":"string"},"filename":{"type":"string"},)"
          R"("parent":{"type":"string"},"block_id":{"type":"string"}}})"),
      {},
      UploadFile};
}

}  // namespace quillet::mcp::tools
