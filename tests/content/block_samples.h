#pragma once
// Small blocks in the service's shape for the renderer tables.
#include <boost/json.hpp>
#include <string>

namespace quillet::content::samples {

// A rich-text array of the given pieces, with the members real replies carry.
inline std::string Rich(std::initializer_list<const char*> pieces) {
  std::string out = "[";
  for (const char* p : pieces) {
    if (out.size() > 1) out += ",";
    out += R"({"type":"text","text":{"content":")" + std::string(p) +
           R"(","link":null},"annotations":{"bold":true},"plain_text":")" + p +
           R"(","href":null})";
  }
  return out + "]";
}

// {"object":"block","id":..,"type":T,"has_children":false,T:{"rich_text":...,extra}}
inline boost::json::object Text(const std::string& type, std::initializer_list<const char*> pieces,
                                const std::string& extra = "") {
  std::string member = R"({"rich_text":)" + Rich(pieces) + (extra.empty() ? "" : "," + extra) + "}";
  return boost::json::parse(R"({"object":"block","id":"b1","has_children":false,"type":")" +
                            type + R"(",")" + type + R"(":)" + member + "}")
      .as_object();
}

inline boost::json::object Raw(const std::string& json) {
  return boost::json::parse(json).as_object();
}

}  // namespace quillet::content::samples
