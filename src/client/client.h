#pragma once
// One authenticated client per command run. All requests of a run share one libcurl handle,
// hence one connection. <curl/curl.h> stays out of this header.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/error_decode.h"  // DecodeObject, which the callers of the client use with it
#include "client/progress_observer.h"
#include "client/rate_pacer.h"
#include "client/retry_policy.h"
#include "core/constants.h"
#include "core/context.h"
#include "core/error.h"

namespace quillet::client {

// The libcurl release the program runs with ("8.1.2"), as the library itself reports it.
std::string LibcurlVersion();

class Client {
 public:
  // Debug off until SetDebug. The context supplies the base URL, the time-out and the stream
  // for trace lines.
  Client(const Context& ctx, std::string token);
  ~Client();
  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;

  void SetDebug(bool debug) { debug_ = debug; }
  // Paths go out as given, empty segments included (the `api` command's raw requests).
  void SetRawPaths(bool raw) { raw_paths_ = raw; }
  bool debug() const { return debug_; }
  // The Notion-Version header of every request (the context's choice, else kNotionVersion).
  void SetNotionVersion(std::string version) { notion_version_ = std::move(version); }
  const std::string& notion_version() const { return notion_version_; }
  // 2026-03-11: data sources, in_trash, append positions, meeting_notes.
  bool SpeaksLatest() const { return notion_version_ == kNotionVersionLatest; }
  // Requests that may have changed something: writes the service did not refuse with a 4xx.
  std::int64_t writes_made() const { return writes_made_; }

  // method "GET", "POST", "PATCH", "DELETE" (or any other the `api` command sends);
  // `path` starts with "/" and carries its query. A null `body` pointer sends no body.
  Result<std::string> Do(std::string_view method, std::string_view path,
                         const boost::json::value* body);
  Result<std::string> Get(std::string_view path) { return Do("GET", path, nullptr); }
  Result<std::string> Post(std::string_view path, const boost::json::value& body) {
    return Do("POST", path, &body);
  }
  Result<std::string> Patch(std::string_view path, const boost::json::value& body) {
    return Do("PATCH", path, &body);
  }
  Result<std::string> Delete(std::string_view path) { return Do("DELETE", path, nullptr); }

  // Do for a JSON reply: a success reply is parsed while it arrives (into `storage` when
  // given), so large replies are never held twice. A malformed reply fails with the
  // decoder's message.
  Result<boost::json::value> DoJson(std::string_view method, std::string_view path,
                                    const boost::json::value* body,
                                    boost::json::storage_ptr storage = {});
  // DoJson for an object reply: null gives an empty object, other kinds fail.
  Result<boost::json::object> DoObject(std::string_view method, std::string_view path,
                                       const boost::json::value* body,
                                       boost::json::storage_ptr storage = {});

  // Typed calls. Identifiers and cursors are percent-encoded into the path.
  Result<boost::json::object> GetMe();
  Result<boost::json::object> GetUser(std::string_view user_id);
  Result<boost::json::object> Search(std::string_view query, std::string_view type_filter,
                                     std::int64_t page_size, std::string_view cursor);
  Result<boost::json::object> GetPage(std::string_view page_id);
  Result<boost::json::object> GetBlock(std::string_view block_id);
  Result<boost::json::object> GetBlockChildren(std::string_view block_id, std::int64_t page_size,
                                               std::string_view cursor);
  Result<boost::json::object> GetDatabase(std::string_view database_id);
  Result<boost::json::object> QueryDatabase(std::string_view database_id,
                                            const boost::json::object& body);
  Result<boost::json::object> GetUsers(std::int64_t page_size, std::string_view cursor);
  Result<boost::json::object> ListComments(std::string_view block_id, std::int64_t page_size,
                                           std::string_view cursor);
  // Returns the raw reply bytes, not decoded.
  Result<std::string> AddComment(std::string_view page_id, std::string_view text);

  // Sends file bytes to POST /v1/file_uploads/{id}/send as multipart/form-data: the
  // `fields` first (e.g. part_number), then one part "file" with the name and type given.
  Result<void> UploadFileContent(
      std::string_view upload_id, std::string_view file_name, std::string_view content_type,
      std::string_view file_bytes,
      const std::vector<std::pair<std::string, std::string>>& fields = {});

  // Where DoInto puts a reply: its bytes as they arrive, appended by `append` when given (a
  // caller may copy them its own way), else by std::string::append. A reply that announces
  // its length gets room for it at once.
  struct ReplyBuffer {
    std::string text;
    void (*append)(std::string& text, std::string_view piece) = nullptr;
  };
  // Do, with the reply's text left in `into` (cleared first; never copied out): a caller
  // that decodes it later, elsewhere, chooses its room and how it is written.
  Result<void> DoInto(std::string_view method, std::string_view path,
                      const boost::json::value* body, ReplyBuffer& into);

  const Context& context() const { return *ctx_; }

  // Requests sent so far, resends included.
  std::int64_t requests_made() const { return requests_made_; }
  // The observer told of every request and wait (null: none), such as a progress line. Not
  // owned.
  void SetProgress(ProgressObserver* progress) { progress_ = progress; }
  // Where to count finished items; null when nothing watches.
  ProgressObserver* progress() const { return progress_; }

 private:
  struct Handle;
  Result<struct HttpReply> Exchange(std::string_view method, std::string_view path,
                                    const boost::json::value* body, bool parse,
                                    const boost::json::storage_ptr& storage);
  // The multi transport (multi_fetch.cpp) runs several GETs at once on handles of its own,
  // which share this client's connections, pacing and trace.
  friend class MultiFetch;
  struct HandleDelete {
    void operator()(Handle* h) const;
  };
  using HandlePtr = std::unique_ptr<Handle, HandleDelete>;
  HandlePtr NewSharedHandle();
  static void* EasyOf(Handle& h);  // its CURL*
  // Sets `h` up for a GET of `url` with this client's headers, to be run by a multi handle.
  Result<void> StartGet(Handle& h, const std::string& url);
  Result<struct HttpReply> FinishTransfer(Handle& h, int curl_code);

  // Waits as long as the pacer asks before a request starts. Waits end early on an
  // interrupt (core/clock.h), which CheckInterrupted then turns into a kCancelled error.
  void Pace();
  void Wait(std::chrono::steady_clock::duration wait, bool rate_limited);
  Result<void> CheckInterrupted() const;
  // Errors as they leave the client: the token masked wherever the service echoed it.
  Error Masked(const Error& error) const;
  Error ServiceError(long status, const std::string& body) const;
  // After a reply of 400 or more: the pacer's bookkeeping, the trace, and whether to resend.
  RetryDecision Judge(RetryBudget& budget, long status, const std::string& retry_after);
  // What becomes of a reply, for every path that sends (single exchanges, uploads, the tree
  // fetch): taken; sent again, after `wait` when it is not a 429's (whose wait is the
  // pacer's); or given up, with `error` for a redirect, else a refusal the caller describes.
  struct Verdict {
    enum class Action { kTake, kResend, kGiveUp } action = Action::kTake;
    std::chrono::milliseconds wait{0};
    std::optional<Error> error;
  };
  Verdict Consider(RetryBudget& budget, const struct HttpReply& reply);
  // The retry loop of single exchanges and uploads around `send`, one attempt: pacing, the
  // request count, interrupts and, with `stop_on_closed_output`, output that cannot be
  // written any more. A refusal given up on comes back as its reply (status 400 or more).
  Result<struct HttpReply> SendWithRetries(bool idempotent, bool stop_on_closed_output,
                                           const std::function<Result<struct HttpReply>()>& send);
  std::uint32_t NextSeed();
  void CountRequest();

  const Context* ctx_;
  std::string token_;
  bool debug_ = false;
  bool raw_paths_ = false;
  RatePacer pacer_;
  std::int64_t requests_made_ = 0;
  std::int64_t writes_made_ = 0;
  std::string notion_version_;
  std::uint32_t seed_ = 0;
  ProgressObserver* progress_ = nullptr;
  std::unique_ptr<Handle> handle_;
};

}  // namespace quillet::client
