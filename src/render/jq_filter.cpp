#include "render/jq_filter.h"

#include <limits>
#include <optional>

#include "render/jq_api.h"
#include "render/jq_value.h"

namespace quillet::render {

namespace {

// Results are handed on in pieces of about this size.
constexpr std::size_t kDrainBytes = 64 * 1024;

// jq 1.6 treats error(null) as `empty`; these definitions, put before the program, make it an
// error as later versions of jq do. The message when caught is this text.
constexpr std::string_view kNullErrorText = "null (null) not a string";
constexpr std::string_view kPrelude =
    "def __quillet_raise: error(.); "
    "def error($message): if $message == null then \"null (null) not a string\" "
    "else $message end | __quillet_raise; "
    "def error: error(.); ";

// The text of a jv message: a string as it is, any other value as compact JSON; consumes `msg`.
std::string MessageText(const JqApi& jq, jv msg) {
  std::string text;
  if (jq.jv_get_kind(msg) == JV_KIND_STRING) {
    text = JqStringView(jq, msg);
  } else if (!AppendJqValue(jq, text, msg)) {
    jv dumped = jq.jv_dump_string(jq.jv_copy(msg), 0);
    text = JqStringView(jq, dumped);
    jq.jv_free(dumped);
  }
  jq.jv_free(msg);
  return text;
}

// One result and its newline; consumes `result`.
void AppendResult(const JqApi& jq, jv result, std::string& out) {
  if (jq.jv_get_kind(result) == JV_KIND_STRING) {
    out += JqStringView(jq, result);
  } else if (!AppendJqValue(jq, out, result)) {
    // Deeper than our printer goes: jq's own text.
    jv dumped = jq.jv_dump_string(jq.jv_copy(result), 0);
    out += JqStringView(jq, dumped);
    jq.jv_free(dumped);
  }
  jq.jv_free(result);
  out += '\n';
}

// jq's `input` and `inputs`: quillet gives a program one value, so there is never another.
// libjq 1.6's `inputs` ends on this message; `input` left uncaught is told as such below.
constexpr std::string_view kEndOfInputs = "break";
jv NoMoreInputs(jq_state*, void* data) {
  const auto* jq = static_cast<const JqApi*>(data);
  return jq->jv_invalid_with_msg(jq->jv_string(kEndOfInputs.data()));
}

}  // namespace

struct JqFilter::State {
  const JqApi* api = nullptr;
  jq_state* jq = nullptr;
  std::string errors;  // what jq reported while compiling
  std::function<void(std::string_view)> debug;
  // Once the program halted, libjq 1.6 frees the halt's values again on its next start:
  // the state is never started again, and every later run ends as this one did.
  std::optional<Error> halted;
  ~State() {
    if (jq != nullptr) api->jq_teardown(&jq);
  }

  // A fresh jq compiled with `text`; false (with `errors` set) when jq refuses it.
  Result<bool> Init(const std::string& text) {
    if (jq != nullptr) api->jq_teardown(&jq);
    errors.clear();
    jq = api->jq_init();
    if (jq == nullptr) return Fail("jq: cannot start");
    api->jq_set_error_cb(
        jq,
        [](void* data, jv msg) {
          auto* self = static_cast<State*>(data);
          if (!self->errors.empty()) self->errors += "; ";
          self->errors += MessageText(*self->api, msg);
        },
        this);
    api->jq_set_debug_cb(
        jq,
        [](void* data, jv msg) {
          auto* self = static_cast<State*>(data);
          std::string line = "[\"DEBUG:\",";
          if (self->debug && AppendJqValue(*self->api, line, msg)) {
            line += ']';
            self->debug(line);
          }
          self->api->jv_free(msg);
        },
        this);
    api->jq_set_input_cb(jq, NoMoreInputs, const_cast<JqApi*>(api));
    return api->jq_compile(jq, text.c_str()) != 0;
  }

  // The halt's message as jq writes it (a string as it is, null nothing, any other value as
  // JSON and a newline) and its exit status (5 when not a number).
  Error Halt() {
    jv code = api->jq_get_exit_code(jq);
    int status = 0;
    if (api->jv_get_kind(code) == JV_KIND_NUMBER) {
      const double value = api->jv_number_value(code);
      status = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()
                   ? static_cast<int>(value)
                   : 5;
    } else if (api->jv_get_kind(code) != JV_KIND_INVALID) {
      status = 5;
    }
    api->jv_free(code);
    jv message = api->jq_get_error_message(jq);
    std::string text;
    const jv_kind kind = api->jv_get_kind(message);
    if (kind == JV_KIND_STRING) {
      text = JqStringView(*api, message);
    } else if (kind != JV_KIND_NULL && kind != JV_KIND_INVALID) {
      AppendResult(*api, api->jv_copy(message), text);
    }
    api->jv_free(message);
    return Error::Halt(std::move(text), status);
  }
};

JqFilter::JqFilter(std::unique_ptr<State> state) : state_(std::move(state)) {}
JqFilter::JqFilter(JqFilter&&) noexcept = default;
JqFilter& JqFilter::operator=(JqFilter&&) noexcept = default;
JqFilter::~JqFilter() = default;

Result<JqFilter> JqFilter::Compile(std::string_view program) {
  auto api = LoadJq();
  if (!api) return std::unexpected(api.error());
  auto state = std::make_unique<State>();
  state->api = *api;
  // On the same line as the program, so that jq's line numbers stay the user's. A program
  // the definitions cannot precede (one starting with `import`) is compiled as it is, and a
  // refused one again without them, so that jq's messages quote only the user's text.
  auto compiled = state->Init(std::string(kPrelude) + std::string(program));
  if (compiled && !*compiled) compiled = state->Init(std::string(program));
  if (!compiled) return std::unexpected(compiled.error());
  if (!*compiled) {
    std::string message = state->errors.empty() ? "jq: invalid filter" : state->errors;
    if (message.rfind("jq: ", 0) != 0) message = "jq: " + message;
    return std::unexpected(Error(std::move(message)));
  }
  return JqFilter(std::move(state));
}

void JqFilter::OnDebug(std::function<void(std::string_view)> sink) {
  state_->debug = std::move(sink);
}

Result<void> JqFilter::Run(std::string_view json_text, std::string& out, const Drain& drain) {
  State& state = *state_;
  const JqApi& jq = *state.api;
  if (state.halted) return std::unexpected(*state.halted);
  if (json_text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return Fail("jq: input too large");
  jv input = jq.jv_parse_sized(json_text.data(), static_cast<int>(json_text.size()));
  if (jq.jv_get_kind(input) == JV_KIND_INVALID)
    return Fail("jq: invalid input: " + MessageText(jq, jq.jv_invalid_get_msg(input)));
  jq.jq_start(state.jq, input, 0);
  return Next(out, drain);
}

Result<void> JqFilter::RunValue(const boost::json::value& value, std::string& out,
                                const Drain& drain) {
  State& state = *state_;
  const JqApi& jq = *state.api;
  if (state.halted) return std::unexpected(*state.halted);
  auto input = JqFromValue(jq, value);
  if (!input) return std::unexpected(input.error());
  jq.jq_start(state.jq, *input, 0);
  return Next(out, drain);
}

Result<void> JqFilter::Next(std::string& out, const Drain& drain) {
  State& state = *state_;
  const JqApi& jq = *state.api;
  for (;;) {
    jv result = jq.jq_next(state.jq);
    if (jq.jv_get_kind(result) != JV_KIND_INVALID) {
      AppendResult(jq, result, out);
      if (drain && out.size() >= kDrainBytes) {
        if (auto drained = drain(out); !drained) return drained;
      }
      continue;
    }
    if (jq.jq_halted(state.jq)) {
      jq.jv_free(result);
      state.halted = state.Halt();
      return std::unexpected(*state.halted);
    }
    if (jq.jv_invalid_has_msg(jq.jv_copy(result))) {
      jv msg = jq.jv_invalid_get_msg(result);
      if (jq.jv_get_kind(msg) == JV_KIND_STRING) {
        const std::string_view text = JqStringView(jq, msg);
        std::optional<std::string> told;
        if (text == kNullErrorText) told = "jq: error (not a string): null";
        if (text == kEndOfInputs)
          told =
              "jq: error: No more inputs (--jq is given one value: input and inputs have no other)";
        if (told) {
          jq.jv_free(msg);
          return Fail(std::move(*told));
        }
      }
      return Fail("jq: error: " + MessageText(jq, msg));
    }
    jq.jv_free(result);
    return {};
  }
}

}  // namespace quillet::render
