/*
 * Checks how page objects become rows and how rows become CSV, Markdown and JSON text. The format
 * tests mostly go through one helper that spreads rows over several batches and joins them, so a
 * separator misplaced at a batch border shows up in the result. Expected text is spelled out byte
 * for byte, except that the main JSON case takes the JSON printer's output for the same rows as
 * its measure. The last test calls the joining step directly with one large batch, to see it chunk
 * the text and stop on failure.
 */
#include "export/export_text.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <deque>

#include "export/rows.h"
#include "render/json.h"

namespace quillet::exporting {
namespace {

namespace json = boost::json;

// Rows formatted in batches of two, after an empty batch, as pages of results would come,
// then joined.
std::string Export(ExportFormat f, const std::vector<std::string>& cols,
                   const std::vector<Row>& rows, bool safe_csv = false) {
  std::deque<ExportText> batches;
  batches.emplace_back(f, cols, safe_csv);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Even indexes open a new batch: three rows give batches of 0, 2 and 1 rows, counting the
    // empty one above.
    if (i % 2 == 0) batches.emplace_back(f, cols, safe_csv);
    batches.back().Add(rows[i]);
  }
  std::vector<const ExportText*> texts;
  // The texts are passed as pointers, so the batches must stay alive until the write below
  // returns.
  for (const auto& b : batches) texts.push_back(&b);
  std::string out;
  auto r = WriteExport(
      f, cols, texts,
      [&](std::string_view chunk) -> Result<void> {
        out.append(chunk);
        return {};
      },
      safe_csv);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(r.has_value());
  return out;
}

TEST(SchemaColumnsTest, TitleFirstThenReplyOrder) {
  json::object props = json::parse(R"({
    "Zeta": {"type": "number"}, "Name": {"type": "title"}, "Alpha": {"type": "select"},
    "Odd": 5, "Untyped": {}
  })")
                           .as_object();
  // Name moves to the front as the title, and the rest keep the order of the reply, not of the
  // alphabet. Odd drops out because its value is no object, while Untyped stays although it has no
  // type.
  EXPECT_EQ(SchemaColumns(&props), (std::vector<std::string>{"Name", "Zeta", "Alpha", "Untyped"}));
  EXPECT_TRUE(SchemaColumns(nullptr).empty());
}

TEST(RowReducerTest, CellsByColumn) {
  json::value page = json::parse(R"({"id": "r1", "properties": {
    "Name": {"type": "title", "title": []},
    "Done": {"type": "checkbox", "checkbox": true},
    "Bad": "x"}})");
  // Bad holds a string where a property object belongs, and Missing is not on the page at all.
  // Both end up as cells without a value, which differs from the empty string of an empty title.
  RowReducer reducer({"Name", "Done", "Bad", "Missing"});
  auto row = reducer.Reduce(page);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->id, "r1");
  ASSERT_EQ(row->cells.size(), 4u);
  EXPECT_EQ(row->cells[0], std::optional<std::string>(""));  // empty title stays empty
  EXPECT_EQ(row->cells[1], std::optional<std::string>("✓"));
  EXPECT_FALSE(row->cells[2]);
  EXPECT_FALSE(row->cells[3]);
  EXPECT_FALSE(reducer.Reduce(json::value(3)));
  // Unusable properties still give a row with a cell for each column, whereas a page that is no
  // object gives no row.
  EXPECT_EQ(reducer.Reduce(json::parse(R"({"properties": 1})"))->cells.size(), 4u);
  // Members in another order than the row before still land in their own columns.
  row = reducer.Reduce(json::parse(R"({"properties": {
    "Done": {"type": "checkbox", "checkbox": false}, "Extra": {"type": "checkbox"},
    "Name": {"type": "title", "title": [{"plain_text": "n"}]}}})"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->cells[0], std::optional<std::string>("n"));
  EXPECT_EQ(row->cells[1], std::optional<std::string>("✗"));
  // The row came from the same reducer as the one before, and a column absent from this page has
  // no value.
  EXPECT_FALSE(row->cells[2]);
}

// Cells that stress the formats differently: the comma and quotes matter to CSV, the bar to
// Markdown, the line breaks to both. A missing value and an empty string are both present, so
// tests can show that they print alike.
std::vector<Row> SampleRows() {
  return {
      Row{"id-1", {"a,b", "say \"hi\"", "x|y"}},
      Row{"id-2", {"line\nbreak", "cr\ronly", std::nullopt}},
      Row{"id-3", {"", "plain", "é"}},
  };
}

TEST(ExportTextTest, CsvQuoting) {
  // A comma, quote or newline puts a field in quotes; a lone carriage return or a bar does not.
  // The header follows the same rule.
  EXPECT_EQ(Export(ExportFormat::kCsv, {"Name", "Note, long", "Bar|"}, SampleRows()),
            "Name,\"Note, long\",Bar|\n"
            "\"a,b\",\"say \"\"hi\"\"\",x|y\n"
            "\"line\nbreak\",cr\ronly,\n"
            ",plain,é\n");
  EXPECT_EQ(Export(ExportFormat::kCsv, {"Name", "Q\""}, {}), "Name,\"Q\"\"\"\n");
  // Quotes at either end, side by side and alone; a long cell quoted for its last byte.
  const std::string long_cell = std::string(5000, 'x') + ",";
  const std::pair<std::string, std::string> fields[] = {
      {"", ""},
      {"\"", "\"\"\"\""},
      {"\"\"", "\"\"\"\"\"\""},
      {"\"a", "\"\"\"a\""},
      {"a\"\"b", "\"a\"\"\"\"b\""},
      {long_cell, "\"" + long_cell + "\""},
  };
  for (const auto& [text, want] : fields) {
    // The text already in the buffer must survive, since the function appends.
    std::string out = "<";
    AppendCsvField(out, text);
    EXPECT_EQ(out, "<" + want) << text;
  }
}

// A cell a spreadsheet would run as a formula gets a leading quote with --safe-csv (header
// included); without it the CSV stays byte for byte what the service holds.
TEST(ExportTextTest, SafeCsvDisarmsFormulas) {
  const std::vector<Row> rows = {
      Row{"r1", {"=HYPERLINK(\"x\")", "+1", "-2"}},
      Row{"r2", {"@SUM(A1)", "\tTab", "\rcr"}},
      Row{"r3", {"plain", "a=b", ""}},
  };
  // The leading apostrophe goes inside the CSV quotes, so the field still parses as one cell that
  // starts with it.
  EXPECT_EQ(Export(ExportFormat::kCsv, {"=Name", "B", "C"}, rows, true),
            "'=Name,B,C\n"
            "\"'=HYPERLINK(\"\"x\"\")\",'+1,'-2\n"
            "'@SUM(A1),'\tTab,'\rcr\n"
            "plain,a=b,\n");
  EXPECT_EQ(Export(ExportFormat::kCsv, {"=Name"}, {Row{"r", {"=1"}}}), "=Name\n=1\n");
}

TEST(ExportTextTest, MarkdownEscapesBarsAndLineBreaks) {
  EXPECT_EQ(Export(ExportFormat::kMarkdown, {"Name", "Note", "Bar|"}, SampleRows()),
            "| Name | Note | Bar\\| |\n"
            "| --- | --- | --- |\n"
            "| a,b | say \"hi\" | x\\|y |\n"
            "| line<br>break | cr<br>only |  |\n"
            "|  | plain | é |\n");
  // Without rows the header and its separator line are still written.
  EXPECT_EQ(Export(ExportFormat::kMarkdown, {"A"}, {}), "| A |\n| --- |\n");
}

TEST(ExportTextTest, JsonMatchesThePrinter) {
  // One column is itself called id, the key under which the row's own id is written.
  std::vector<std::string> cols = {"Name", "Zed", "id", "<b>"};
  std::vector<Row> rows = {
      Row{"row-1", {"Ünïcode \"q\"", "z", "own id", "&"}},
      Row{"row-2", {"n", std::nullopt, std::nullopt, std::nullopt}},
  };
  // The same rows built as JSON values and printed by the JSON printer.
  json::array expected;
  // The id column's value replaces row-1 and stays in first place. In the second row that cell has
  // no value, so row-2 is kept, and the other cells without a value are left out rather than
  // written as null.
  json::object r1{{"id", "own id"}, {"Name", "Ünïcode \"q\""}, {"Zed", "z"}, {"<b>", "&"}};
  json::object r2{{"id", "row-2"}, {"Name", "n"}};
  expected.push_back(r1);
  expected.push_back(r2);
  auto printed = render::Indented(expected);
  ASSERT_TRUE(printed);
  EXPECT_EQ(Export(ExportFormat::kJson, cols, rows), *printed + "\n");

  // No rows print as null, not as an empty array.
  EXPECT_EQ(Export(ExportFormat::kJson, {"Name"}, {}), "null\n");
  EXPECT_EQ(Export(ExportFormat::kJson, {}, {Row{"x", {}}}), "[\n  {\n    \"id\": \"x\"\n  }\n]\n");
}

// The typed row of one page object, as another reader (the MCP server) takes it.
TEST(ExportTextTest, TypedRowOfOnePage) {
  const json::value page = json::parse(R"({"id":"p1","url":"https://x/p1","properties":{
      "Done":{"type":"checkbox","checkbox":true},
      "Name":{"type":"title","title":[{"plain_text":"A"}]}}})");
  auto row = TypedRow(page, {"Name", "Done", "Missing"});
  ASSERT_TRUE(row) << row.error().message();
  // Unlike the export, this keeps the checkbox as a JSON boolean and writes the missing column as
  // null. Keys come in byte order, capitals before small letters.
  EXPECT_EQ(*row, R"({"Done":true,"Missing":null,"Name":"A","id":"p1","url":"https://x/p1"})");
  // A value that is no page object is a success with empty text, not an error.
  EXPECT_EQ(*TypedRow(json::value(42), {"Name"}), "");
}

TEST(ExportTextTest, FormatWordsAreExact) {
  EXPECT_EQ(ParseExportFormat("json"), ExportFormat::kJson);
  EXPECT_EQ(ParseExportFormat("md"), ExportFormat::kMarkdown);
  EXPECT_EQ(ParseExportFormat("markdown"), ExportFormat::kMarkdown);
  // Matching is case-sensitive, and words not recognised fall back to CSV instead of failing.
  for (const char* csv : {"csv", "", "xml", "MD", "JSON"})
    EXPECT_EQ(ParseExportFormat(csv), ExportFormat::kCsv) << csv;
}

TEST(ExportTextTest, LargeBatchesGoOutInChunksAndStopAtTheFirstFailure) {
  ExportText batch(ExportFormat::kCsv, {"Name"});
  // 20,000 rows of 11 bytes, newline included, make 220,000 bytes, enough to need several chunks.
  for (int i = 0; i < 20000; ++i) batch.Add(Row{"id", {std::string(10, 'x')}});
  const std::vector<std::string> cols = {"Name"};
  int calls = 0;
  std::string got;
  auto sink = [&](std::string_view chunk) -> Result<void> {
    ++calls;
    got.append(chunk);
    return {};
  };
  ASSERT_TRUE(WriteExport(ExportFormat::kCsv, cols, {&batch}, sink));
  // The batch text holds rows alone; the header line is added when the batches are written out.
  EXPECT_EQ(got, "Name\n" + batch.text());
  EXPECT_GT(calls, 3);

  calls = 0;
  auto r = WriteExport(ExportFormat::kCsv, cols, {&batch}, [&](std::string_view) -> Result<void> {
    ++calls;
    return Fail("write out.csv: no space left on device");
  });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "write out.csv: no space left on device");
  // The sink is not called again after it fails, and its error comes back unchanged.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace quillet::exporting
