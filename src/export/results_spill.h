#pragma once
// The result elements of `db query --all --format json`, written out as they come instead of
// kept: the printed form puts "count" before "results", so the elements' text waits in an
// unnamed temporary file until the count is known. Memory stays that of one page.
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::exporting {

class ResultsSpill {
 public:
  ResultsSpill();
  // Adds one element in the printer's indented form, at its depth in the printed object.
  Result<void> Add(const boost::json::value& element);
  std::size_t count() const { return count_; }
  // The whole printed object, {"count": N, "results": [...]} (null for no results) and a
  // newline, handed to `sink` in pieces.
  Result<void> Write(const std::function<Result<void>(std::string_view)>& sink);

 private:
  Result<void> Put(std::string_view text);
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Close> file_;
  std::string pending_;  // text not yet in the file (all of it, when no file could be made)
  std::size_t count_ = 0;
};

}  // namespace quillet::exporting
