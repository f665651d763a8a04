#include "render/jq_value.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "render/json.h"

namespace quillet::render {

namespace {

// As deep as the printer of our own values goes.
constexpr int kMaxDepth = 10000;

class JvPrinter {
 public:
  JvPrinter(const JqApi& jq, std::string& out) : jq_(jq), out_(out) {}

  Result<void> Value(jv v, int depth) {
    switch (jq_.jv_get_kind(v)) {
      case JV_KIND_NULL:
        out_ += "null";
        return {};
      case JV_KIND_TRUE:
        out_ += "true";
        return {};
      case JV_KIND_FALSE:
        out_ += "false";
        return {};
      case JV_KIND_NUMBER: {
        const double d = jq_.jv_number_value(v);
        if (std::isnan(d)) {
          out_ += "null";
        } else {
          AppendNumber(out_, std::clamp(d, -DBL_MAX, DBL_MAX));
        }
        return {};
      }
      case JV_KIND_STRING:
        AppendQuoted(out_, JqStringView(jq_, v));
        return {};
      case JV_KIND_ARRAY:
        return Array(v, depth);
      case JV_KIND_OBJECT:
        return Object(v, depth);
      case JV_KIND_INVALID:
        break;
    }
    return Fail("jq: invalid value");
  }

 private:
  Result<void> Array(jv a, int depth) {
    if (depth >= kMaxDepth) return Fail("json: value nested too deeply");
    const int length = jq_.jv_array_length(jq_.jv_copy(a));
    out_.push_back('[');
    for (int i = 0; i < length; ++i) {
      if (i > 0) out_.push_back(',');
      jv item = jq_.jv_array_get(jq_.jv_copy(a), i);
      auto r = Value(item, depth + 1);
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
    for (int it = jq_.jv_object_iter(o); jq_.jv_object_iter_valid(o, it);
         it = jq_.jv_object_iter_next(o, it)) {
      members.emplace_back(jq_.jv_object_iter_key(o, it), jq_.jv_object_iter_value(o, it));
    }
    std::sort(members.begin(), members.end(), [this](const auto& a, const auto& b) {
      return JqStringView(jq_, a.first) < JqStringView(jq_, b.first);
    });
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

}  // namespace

std::string_view JqStringView(const JqApi& jq, jv string) {
  return {jq.jv_string_value(string),
          static_cast<std::size_t>(jq.jv_string_length_bytes(jq.jv_copy(string)))};
}

Result<void> AppendJqValue(const JqApi& jq, std::string& out, jv value) {
  const std::size_t start = out.size();
  JvPrinter printer(jq, out);
  auto printed = printer.Value(value, 0);
  if (!printed) out.resize(start);
  return printed;
}

}  // namespace quillet::render
