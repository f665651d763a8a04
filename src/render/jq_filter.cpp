#include "render/jq_filter.h"

#include <boost/json/parse.hpp>
#include <limits>

#include "render/json.h"

extern "C" {
#include <jq.h>
#include <jv.h>
}

namespace quillet::render {

namespace {

// The text of a jv message (string or any other value); consumes `msg`.
std::string MessageText(jv msg) {
  std::string text;
  if (jv_get_kind(msg) == JV_KIND_STRING) {
    text.assign(jv_string_value(msg), static_cast<std::size_t>(jv_string_length_bytes(jv_copy(msg))));
    jv_free(msg);
  } else {
    jv dumped = jv_dump_string(msg, 0);  // consumes msg
    text = jv_string_value(dumped);
    jv_free(dumped);
  }
  return text;
}

// jq prints through the same compact JSON rules as the rest of the program: its own dump
// leaves C1 and bidi controls raw and writes numbers in its own forms.
Result<void> AppendResult(jv result, std::string& out) {
  if (jv_get_kind(result) == JV_KIND_STRING) {
    out.append(jv_string_value(result),
               static_cast<std::size_t>(jv_string_length_bytes(jv_copy(result))));
    jv_free(result);
    out += '\n';
    return {};
  }
  jv dumped = jv_dump_string(result, 0);  // consumes result
  std::string_view text(jv_string_value(dumped),
                        static_cast<std::size_t>(jv_string_length_bytes(jv_copy(dumped))));
  boost::system::error_code ec;
  boost::json::value value = boost::json::parse(text, ec);
  if (ec) {
    // jq can write what JSON cannot hold exactly (nan as null is fine; keep jq's text).
    out.append(text);
  } else {
    auto compact = Compact(value);
    if (compact) out += *compact;
    else out.append(text);
  }
  jv_free(dumped);
  out += '\n';
  return {};
}

}  // namespace

struct JqFilter::State {
  jq_state* jq = nullptr;
  std::string errors;  // what jq reported while compiling
  ~State() {
    if (jq != nullptr) jq_teardown(&jq);
  }
};

JqFilter::JqFilter(std::unique_ptr<State> state) : state_(std::move(state)) {}
JqFilter::JqFilter(JqFilter&&) noexcept = default;
JqFilter& JqFilter::operator=(JqFilter&&) noexcept = default;
JqFilter::~JqFilter() = default;

Result<JqFilter> JqFilter::Compile(std::string_view program) {
  auto state = std::make_unique<State>();
  state->jq = jq_init();
  if (state->jq == nullptr) return Fail("jq: cannot start");
  jq_set_error_cb(
      state->jq,
      [](void* data, jv msg) {
        auto* self = static_cast<State*>(data);
        if (!self->errors.empty()) self->errors += "; ";
        self->errors += MessageText(msg);
      },
      state.get());
  const std::string text(program);  // jq wants a terminated string
  if (jq_compile(state->jq, text.c_str()) == 0) {
    std::string message = state->errors.empty() ? "jq: invalid filter" : state->errors;
    if (message.rfind("jq: ", 0) != 0) message = "jq: " + message;
    return std::unexpected(Error(std::move(message)));
  }
  return JqFilter(std::move(state));
}

Result<void> JqFilter::Run(std::string_view json_text, std::string& out) {
  if (json_text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return Fail("jq: input too large");
  jv input = jv_parse_sized(json_text.data(), static_cast<int>(json_text.size()));
  if (!jv_is_valid(input)) {
    jv msg = jv_invalid_get_msg(input);
    return Fail("jq: invalid input: " + MessageText(msg));
  }
  jq_start(state_->jq, input, 0);
  for (;;) {
    jv result = jq_next(state_->jq);
    if (jv_is_valid(result)) {
      if (auto r = AppendResult(result, out); !r) return r;
      continue;
    }
    if (jv_invalid_has_msg(jv_copy(result))) {
      jv msg = jv_invalid_get_msg(result);
      return Fail("jq: error: " + MessageText(msg));
    }
    jv_free(result);
    return {};
  }
}

}  // namespace quillet::render
