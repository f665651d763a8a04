/*
 * Checks how a file of rows is read: first which form it is in, judged from its path and content,
 * then what text each JSON value turns into for a write. The parse test passes the form in
 * directly, so a fault in detection cannot disturb it. The closing checks go the other way round,
 * taking cell text as an export prints it and turning it back into text a write accepts.
 */
#include "commands/db/row_file.h"

#include <gtest/gtest.h>

namespace quillet::commands {
namespace {

// A .json name does not settle the form: one object gives kJson, one object on each of two lines
// gives kNdjson. With no extension, that same single object gives kNdjson.
TEST(RowFile, FormByExtensionThenContent) {
  struct Case {
    const char* path;
    const char* text;
    RowFileForm form;
  } cases[] = {
      {"rows.csv", "[a]\n", RowFileForm::kCsv},  // the extension wins
      {"rows.JSONL", "x", RowFileForm::kNdjson},
      {"rows.ndjson", "[]", RowFileForm::kNdjson},
      {"rows.json", "[{\"a\":\"b\"}]", RowFileForm::kJson},
      {"rows.json", "{\"a\":1}\n{\"a\":2}\n", RowFileForm::kNdjson},  // objects a line
      {"rows.json", "{\"a\":1}", RowFileForm::kJson},                 // one object: JSON's error
      {"rows", " \n[", RowFileForm::kJson},
      {"rows", "null", RowFileForm::kJson},
      {"rows", "{\"a\":1}", RowFileForm::kNdjson},
      {"rows", "name,status\nA,Done\n", RowFileForm::kCsv},  // a header starting with "n"
      {"-", "", RowFileForm::kCsv},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DetectRowFileForm(c.path, c.text), c.form) << c.path << ": " << c.text;
}

TEST(RowFile, ValuesOfEveryJsonTypeBecomeWriteText) {
  auto rows = ParseRowFile(
      R"({"n":1.5,"i":-3,"b":true,"f":false,"z":null,"l":["a",2,null,"c"],"r":{"start":"2024-01-01","end":"2024-01-03"},"d":{"start":"2024-01-01","end":null},"s":"x"})",
      RowFileForm::kNdjson);
  ASSERT_TRUE(rows) << rows.error().message();
  ASSERT_EQ(rows->size(), 1u);
  // Null gives an empty cell but drops out of a list, so ["a",2,null,"c"] becomes "a, 2, c". A
  // date whose end is null keeps its start alone, with no slash.
  const RowItems want = {{"n", "1.5"},
                         {"i", "-3"},
                         {"b", "true"},
                         {"f", "false"},
                         {"z", ""},
                         {"l", "a, 2, c"},
                         {"r", "2024-01-01/2024-01-03"},
                         {"d", "2024-01-01"},
                         {"s", "x"}};
  EXPECT_EQ((*rows)[0], want);
  EXPECT_EQ(ExportedCellText("checkbox", "✓"), "true");
  EXPECT_EQ(ExportedCellText("checkbox", "✗"), "false");
  EXPECT_EQ(ExportedCellText("date", "2024-01-01 → 2024-01-03"), "2024-01-01/2024-01-03");
  // The arrow separates a range in a date column but is ordinary text here, so the conversion must
  // depend on the column type.
  EXPECT_EQ(ExportedCellText("rich_text", "a → b"), "a → b");
}

}  // namespace
}  // namespace quillet::commands
