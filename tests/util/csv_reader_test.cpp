#include "util/csv_reader.h"

#include <gtest/gtest.h>

namespace quillet::util {
namespace {

TEST(CsvReader, ReadsWhatTheExportAndSpreadsheetsWrite) {
  using Records = std::vector<CsvRecord>;
  struct Case {
    std::string text;
    Records records;
  } cases[] = {
      {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
      {"a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},  // CR LF, no last line break
      {"\xEF\xBB\xBF"
       "a\n\n1\n",
       {{"a"}, {"1"}}},                                             // byte order mark, empty line
      {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},  // commas and quotes inside
      {"\"two\nlines\",b\r\n", {{"two\nlines", "b"}}},              // a line break inside
      {"a\rb,c\n", {{"a\rb", "c"}}},                                // a lone CR is text
      {"a,,\n", {{"a", "", ""}}},                                   // empty fields, last one too
      {"a,\"\"\n", {{"a", ""}}},
      {"5\" disk,x\n", {{"5\" disk", "x"}}},  // a quote inside stays
      {"", {}},
  };
  for (const auto& c : cases) {
    auto got = ReadCsv(c.text);
    ASSERT_TRUE(got) << c.text << ": " << got.error().message();
    EXPECT_EQ(*got, c.records) << c.text;
  }
  auto unclosed = ReadCsv("a\n\"b\nc");
  ASSERT_FALSE(unclosed);
  EXPECT_EQ(unclosed.error().message(), "CSV line 2: a quoted field is never closed");
  auto after = ReadCsv("a\n\"b\" c,d\n");
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().message(), "CSV line 2: text after a closing quote");
}

}  // namespace
}  // namespace quillet::util
