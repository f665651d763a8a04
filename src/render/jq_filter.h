#pragma once
// A jq program applied to the JSON a command prints (`--jq`), through the jq library itself.
// Results print as gh prints them: a string raw, any other value as compact JSON, one a line.
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::render {

class JqFilter {
 public:
  // Compiles `program`; a program jq refuses is an error holding jq's own messages.
  static Result<JqFilter> Compile(std::string_view program);

  JqFilter(JqFilter&&) noexcept;
  JqFilter& operator=(JqFilter&&) noexcept;
  ~JqFilter();

  // Runs the program over one JSON text and appends each result and a newline to `out`.
  // A runtime error (".a" on a string) is an error with jq's message; the results before
  // it stay in `out`.
  Result<void> Run(std::string_view json_text, std::string& out);

 private:
  struct State;
  explicit JqFilter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace quillet::render
