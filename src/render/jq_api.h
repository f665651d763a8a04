#pragma once
// libjq, loaded the first time a --jq program is compiled: the runs without --jq (nearly all)
// do not pay for loading it and its regular-expression library at start-up.
#include <string>

#include "core/error.h"

extern "C" {
// jv.h defines jv_is_valid, a static function that calls jv_get_kind, and a build without
// optimisation keeps it: under this name it calls ours (jq_api.cpp, forwarding to the loaded
// library), so that the program never names a libjq function itself.
#define jv_get_kind quillet_jv_get_kind
#include <jq.h>
#include <jv.h>
#undef jv_get_kind
}

namespace quillet::render {

// The libjq functions the filter calls, by their own names.
#define QUILLET_JQ_FUNCTIONS(X)                                                                    \
  X(jq_init)                                                                                       \
  X(jq_teardown) X(jq_set_error_cb) X(jq_set_debug_cb) X(jq_set_input_cb) X(jq_compile)            \
      X(jq_start) X(jq_next) X(jq_halted) X(jq_get_exit_code) X(jq_get_error_message)              \
          X(jv_parse_sized) X(jv_copy) X(jv_free) X(jv_invalid_get_msg) X(jv_invalid_has_msg)      \
              X(jv_invalid_with_msg) X(jv_string) X(jv_string_value) X(jv_string_length_bytes)     \
                  X(jv_number_value) X(jv_array_length) X(jv_array_get) X(jv_object_iter)          \
                      X(jv_object_iter_next) X(jv_object_iter_valid) X(jv_object_iter_key)         \
                          X(jv_object_iter_value) X(jv_dump_string) X(jv_null) X(jv_bool)          \
                              X(jv_number) X(jv_array_sized) X(jv_array_append) X(jv_string_sized) \
                                  X(jv_object) X(jv_object_set)

struct JqApi {
#define QUILLET_JQ_MEMBER(name) decltype(&::name) name = nullptr;
  QUILLET_JQ_FUNCTIONS(QUILLET_JQ_MEMBER)
#undef QUILLET_JQ_MEMBER
  decltype(&::quillet_jv_get_kind) jv_get_kind = nullptr;
};

// The library's functions, loaded once per process; "jq is not available: …" when the library
// or one of its functions is missing.
Result<const JqApi*> LoadJq();

}  // namespace quillet::render
