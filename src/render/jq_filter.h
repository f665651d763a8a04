#pragma once
// A jq program applied to the JSON a command prints (`--jq`), through the jq library itself.
// Results print as gh prints them: a string raw, any other value as compact JSON by our
// printer's rules, one a line.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <boost/json/fwd.hpp>

#include "core/error.h"

namespace quillet::render {

class JqFilter {
 public:
  // Compiles `program`; a program jq refuses is an error holding jq's own messages, and a
  // missing library is "jq is not available: …".
  static Result<JqFilter> Compile(std::string_view program);

  JqFilter(JqFilter&&) noexcept;
  JqFilter& operator=(JqFilter&&) noexcept;
  ~JqFilter();

  // Takes the results gathered so far (and empties `out`): a program may make far more
  // output than anyone should hold (`range(1e9)`).
  using Drain = std::function<Result<void>(std::string& out)>;

  // Runs the program over one JSON text and appends each result and a newline to `out`;
  // with `drain`, `out` is handed to it whenever it grows past a buffer's worth, and a
  // failed drain (a closed pipe) stops the program. A runtime error (".a" on a string) is an
  // error with jq's message; the results before it stay in `out`. `halt` and `halt_error`
  // are a kHalted error with jq's message and exit status, and every later Run repeats it.
  Result<void> Run(std::string_view json_text, std::string& out, const Drain& drain = {});
  // As Run, over a value of ours handed to jq as it is (no text between): as Run over its
  // compact text. Fails before running for a value without such text (an infinity).
  Result<void> RunValue(const boost::json::value& value, std::string& out, const Drain& drain = {});

  // Where jq's `debug` messages go (["DEBUG:",value] in compact JSON, without a newline);
  // nowhere until set.
  void OnDebug(std::function<void(std::string_view)> sink);

 private:
  struct State;
  explicit JqFilter(std::unique_ptr<State> state);
  // Runs over `input` (consumed), which the state's jq has started with.
  Result<void> Next(std::string& out, const Drain& drain);
  std::unique_ptr<State> state_;
};

}  // namespace quillet::render
