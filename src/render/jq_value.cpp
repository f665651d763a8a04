/*
 * Converts Boost.JSON values into jq's `jv` values and prints `jv` values as compact JSON. Both
 * directions are recursive walks that share one depth limit and call libjq only through the JqApi
 * table. Most of the jv functions used here consume their arguments, so a value still needed
 * afterwards is copied first and each owned reference is freed once. Printing leaves the value
 * with its caller, while building hands the caller a new one to free or pass on.
 */
#include "render/jq_value.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include <boost/json.hpp>

#include "render/json.h"

namespace quillet::render {

namespace {

// Far deeper than any reply nests, shallow enough for a small thread stack (the export's
// lanes run filters too); a deeper value keeps jq's own text, or is handed over as text.
constexpr int kMaxDepth = 1000;

// Appends text as it walks, so a failure leaves a partial value in `out_` that AppendJqValue cuts
// off. The values passed in are borrowed: only references taken during the walk are freed here.
class JvPrinter {
 public:
  JvPrinter(const JqApi& jq, std::string& out) : jq_(jq), out_(out) {}

  Result<void> Value(jv v, int depth) {
    switch (jq_.jv_get_kind(v)) {
      case JV_KIND_NULL: out_ += "null"; return {};
      case JV_KIND_TRUE: out_ += "true"; return {};
      case JV_KIND_FALSE: out_ += "false"; return {};
      case JV_KIND_NUMBER: {
        const double d = jq_.jv_number_value(v);
        if (std::isnan(d)) {
          out_ += "null";
        } else {
          // JSON has no infinity, so one is printed as the largest finite double of its sign. NaN
          // is handled before this, because clamping would let it through.
          AppendNumber(out_, std::clamp(d, -DBL_MAX, DBL_MAX));
        }
        return {};
      }
      case JV_KIND_STRING: AppendQuoted(out_, JqStringView(jq_, v)); return {};
      case JV_KIND_ARRAY: return Array(v, depth);
      case JV_KIND_OBJECT: return Object(v, depth);
      case JV_KIND_INVALID: break;
    }
    return Fail("jq: invalid value");
  }

 private:
  Result<void> Array(jv a, int depth) {
    // The outermost array has depth 0, so 1000 nested levels print and the 1001st fails. Plain
    // values are not checked, as they do not recurse.
    if (depth >= kMaxDepth) return Fail("json: value nested too deeply");
    // jv_array_length and jv_array_get consume the array, hence a copy for each call.
    const int length = jq_.jv_array_length(jq_.jv_copy(a));
    out_.push_back('[');
    for (int i = 0; i < length; ++i) {
      if (i > 0) out_.push_back(',');
      jv item = jq_.jv_array_get(jq_.jv_copy(a), i);
      auto r = Value(item, depth + 1);
      // Freed before the result is looked at, so that the early return does not leak the item.
      jq_.jv_free(item);
      if (!r) return r;
    }
    out_.push_back(']');
    return {};
  }

  Result<void> Object(jv o, int depth) {
    if (depth >= kMaxDepth) return Fail("json: value nested too deeply");
    // The members, held until printed, in ascending byte order of their keys.
    std::vector<std::pair<jv, jv>> members;
    // The iteration calls borrow `o`, but each key and value they return is an owned reference,
    // released by the loop at the end.
    for (int it = jq_.jv_object_iter(o); jq_.jv_object_iter_valid(o, it);
         it = jq_.jv_object_iter_next(o, it)) {
      members.emplace_back(jq_.jv_object_iter_key(o, it), jq_.jv_object_iter_value(o, it));
    }
    // Bytes compare as unsigned, so "B" (0x42) comes before "a" (0x61).
    std::sort(members.begin(), members.end(), [this](const auto& a, const auto& b) {
      return JqStringView(jq_, a.first) < JqStringView(jq_, b.first);
    });
    // Starts as success. A failure only stops the loop instead of returning, so that the members
    // are still freed below.
    Result<void> printed;
    out_.push_back('{');
    for (std::size_t i = 0; i < members.size() && printed; ++i) {
      if (i > 0) out_.push_back(',');
      AppendQuoted(out_, JqStringView(jq_, members[i].first));
      out_.push_back(':');
      printed = Value(members[i].second, depth + 1);
    }
    out_.push_back('}');
    for (auto& [key, value] : members) {
      jq_.jv_free(key);
      jq_.jv_free(value);
    }
    return printed;
  }

  const JqApi& jq_;
  std::string& out_;
};

// Builds jv values from ours; a failure frees what was built.
class JvBuilder {
 public:
  explicit JvBuilder(const JqApi& jq) : jq_(jq) {}

  // On success the caller owns the returned value.
  Result<jv> Value(const boost::json::value& v, int depth) {
    namespace json = boost::json;
    switch (v.kind()) {
      case json::kind::null: return jq_.jv_null();
      case json::kind::bool_: return jq_.jv_bool(v.get_bool() ? 1 : 0);
      // Integers become doubles, so those beyond 2^53 may be rounded: 9007199254740993 arrives as
      // 9007199254740992.
      case json::kind::int64: return jq_.jv_number(static_cast<double>(v.get_int64()));
      case json::kind::uint64: return jq_.jv_number(static_cast<double>(v.get_uint64()));
      case json::kind::double_:
        // The printer's refusals, in its words.
        if (std::isnan(v.get_double())) return Fail("json: unsupported value: NaN");
        if (std::isinf(v.get_double()))
          return Fail(v.get_double() > 0 ? "json: unsupported value: +Inf"
                                         : "json: unsupported value: -Inf");
        return jq_.jv_number(v.get_double());
      case json::kind::string: return String(v.get_string());
      case json::kind::array: {
        if (depth >= kMaxDepth) return Fail("json: value nested too deeply");
        const json::array& a = v.get_array();
        // The size only reserves room; the array starts empty and grows by the appends.
        jv out = jq_.jv_array_sized(static_cast<int>(a.size()));
        for (const auto& item : a) {
          auto built = Value(item, depth + 1);
          if (!built) {
            // Frees the items already appended as well, since the array owns them.
            jq_.jv_free(out);
            return built;
          }
          // The append consumes the array and the item and returns the array to use from then on,
          // so `out` must be reassigned.
          out = jq_.jv_array_append(out, *built);
        }
        return out;
      }
      case json::kind::object: {
        if (depth >= kMaxDepth) return Fail("json: value nested too deeply");
        std::vector<const json::key_value_pair*> members;
        members.reserve(v.get_object().size());
        for (const auto& kv : v.get_object()) members.push_back(&kv);
        // Sorts pointers, not members. With several members that fail, the error is that of the
        // lowest key, whatever order the object holds them in.
        std::sort(members.begin(), members.end(),
                  [](const auto* a, const auto* b) { return a->key() < b->key(); });
        jv out = jq_.jv_object();
        for (const auto* kv : members) {
          auto built = Value(kv->value(), depth + 1);
          if (!built) {
            jq_.jv_free(out);
            return built;
          }
          // Consumes the object, the key and the value, so nothing is left to free here.
          out = jq_.jv_object_set(out, String(kv->key()), *built);
        }
        return out;
      }
    }
    return jq_.jv_null();
  }

 private:
  jv String(std::string_view s) {
    // jq replaces what is not UTF-8 with U+FFFD, as our printer does.
    return jq_.jv_string_sized(s.data(), static_cast<int>(s.size()));
  }

  const JqApi& jq_;
};

}  // namespace

Result<jv> JqFromValue(const JqApi& jq, const boost::json::value& value) {
  JvBuilder builder(jq);
  return builder.Value(value, 0);
}

// The view points into the string's own buffer, so the caller must hold its reference while using
// it. The length is asked for separately, so zero bytes inside the string are kept; that call
// consumes its argument, hence the copy.
std::string_view JqStringView(const JqApi& jq, jv string) {
  return {jq.jv_string_value(string),
          static_cast<std::size_t>(jq.jv_string_length_bytes(jq.jv_copy(string)))};
}

// Does not free `value`. On failure `out` is cut back to its earlier length, so a caller can
// append jq's own dump in its place, as AppendResult does.
Result<void> AppendJqValue(const JqApi& jq, std::string& out, jv value) {
  const std::size_t start = out.size();
  JvPrinter printer(jq, out);
  auto printed = printer.Value(value, 0);
  if (!printed) out.resize(start);
  return printed;
}

}  // namespace quillet::render
