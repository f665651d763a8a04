#pragma once
// Small blocks in the service's shape for the renderer tables.
#include <boost/json.hpp>
#include <map>
#include <string>

#include "support/run_cli.h"

namespace quillet::content::samples {

// A rich-text array of the given pieces, with the members real replies carry.
inline std::string Rich(std::initializer_list<const char*> pieces) {
  std::string out = "[";
  for (const char* p : pieces) {
    if (out.size() > 1) out += ",";
    out +=
        R"({"type":"text","text":{"content":")" + std::string(p) +
        R"(","link":null},"annotations":{"bold":false,"italic":false,"strikethrough":false,"underline":false,"code":false,"color":"default"},"plain_text":")" +
        p + R"(","href":null})";
  }
  return out + "]";
}

// {"object":"block","id":..,"type":T,"has_children":false,T:{"rich_text":...,extra}}
inline boost::json::object Text(const std::string& type, std::initializer_list<const char*> pieces,
                                const std::string& extra = "") {
  std::string member = R"({"rich_text":)" + Rich(pieces) + (extra.empty() ? "" : "," + extra) + "}";
  return boost::json::parse(R"({"object":"block","id":"b1","has_children":false,"type":")" + type +
                            R"(",")" + type + R"(":)" + member + "}")
      .as_object();
}

inline boost::json::object Raw(const std::string& json) {
  return boost::json::parse(json).as_object();
}

// A text block with an id, as a children listing carries it.
inline boost::json::object WithId(const std::string& id, const std::string& type, const char* text,
                                  bool has_children = false) {
  boost::json::object b = Text(type, {text});
  b["id"] = id;
  b["has_children"] = has_children;
  b["parent"] = {{"type", "page_id"}, {"page_id", "p"}};
  return b;
}

// One page of a children listing in the service's shape.
inline std::string ListReply(const boost::json::array& results, bool has_more = false,
                             const std::string& next_cursor = "") {
  boost::json::object reply;
  reply["object"] = "list";
  reply["results"] = results;
  reply["has_more"] = has_more;
  if (next_cursor.empty()) {
    reply["next_cursor"] = nullptr;
  } else {
    reply["next_cursor"] = next_cursor;
  }
  reply["type"] = "block";
  reply["block"] = boost::json::object();
  reply["request_id"] = "3f0c1e4e-0000-4000-8000-000000000001";
  return boost::json::serialize(reply);
}

// `n` paragraphs "Line <first>" … with ids "b<first>" ….
inline boost::json::array Paragraphs(int first, int n) {
  boost::json::array out;
  for (int i = first; i < first + n; ++i) {
    const std::string text = "Line " + std::to_string(i);
    out.emplace_back(WithId("b" + std::to_string(i), "paragraph", text.c_str()));
  }
  return out;
}

inline testing::CliOptions WithEnv(std::map<std::string, std::string> env) {
  testing::CliOptions options;
  options.env = std::move(env);
  return options;
}

}  // namespace quillet::content::samples
