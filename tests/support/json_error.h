#pragma once
// Reading the JSON error object a run that asked for JSON prints on stderr.
#include <boost/json/parse.hpp>
#include <string>

namespace quillet::testing {

// A member ("message", "code", "hint") of {"error":{…}} on stderr as text; empty when stderr
// is not one such object on one line or the member is not a string.
inline std::string JsonErrorMember(const std::string& err, const char* member) {
  if (err.empty() || err.find('\n') != err.size() - 1) return "";
  boost::system::error_code ec;
  const boost::json::value report = boost::json::parse(err, ec);
  if (ec || !report.is_object()) return "";
  const auto* error = report.as_object().if_contains("error");
  if (error == nullptr || !error->is_object()) return "";
  const auto* value = error->as_object().if_contains(member);
  return value != nullptr && value->is_string() ? std::string(value->as_string()) : "";
}

}  // namespace quillet::testing
