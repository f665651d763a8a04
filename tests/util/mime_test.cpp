/*
 * Checks both ways of finding a content type: by file extension, through a MimeTable, and by
 * looking at the leading bytes, through SniffContentType. The table tests begin with built-in
 * entries, then feed in text in the mime.types and globs2 formats and check which entry wins. The
 * sniffing tests are driven by one array of named samples, each of which becomes a test of its
 * own. An unknown extension gives an empty string, whereas unrecognised bytes still get a type,
 * plain text or application/octet-stream.
 */
#include "util/mime.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillet::util {
namespace {

using namespace std::string_literals;

// The result keeps its dot, so it can be passed to Lookup as it is. A name without a dot gives "",
// a final dot gives ".", and a name whose only dot comes first, such as .bashrc, is extension from
// end to end.
TEST(FileExtensionTest, TakesTheLastDotOn) {
  EXPECT_EQ(FileExtension("report.PDF"), ".PDF");
  EXPECT_EQ(FileExtension("archive.tar.gz"), ".gz");
  EXPECT_EQ(FileExtension("README"), "");
  EXPECT_EQ(FileExtension(".bashrc"), ".bashrc");
  EXPECT_EQ(FileExtension("trailing."), ".");
}

// Spellings such as .PDF and .Png find the lower-case entries. The last rows show that an empty
// extension, a lone dot and an unknown one give "" rather than a default type.
TEST(MimeTableTest, BuiltinEntriesExactThenLowerCase) {
  const MimeTable table = BuiltinMimeTable();
  struct Case {
    const char* ext;
    const char* type;
  } cases[] = {
      {".avif", "image/avif"},
      {".css", "text/css; charset=utf-8"},
      {".gif", "image/gif"},
      {".htm", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".jpeg", "image/jpeg"},
      {".jpg", "image/jpeg"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".pdf", "application/pdf"},
      {".PDF", "application/pdf"},
      {".Png", "image/png"},
      {".svg", "image/svg+xml"},
      {".wasm", "application/wasm"},
      {".webp", "image/webp"},
      {".xml", "text/xml; charset=utf-8"},
      {"", ""},
      {".", ""},
      {".nosuchext", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Lookup(c.ext), c.type) << c.ext;
}

// Each line is a type followed by its extensions, separated by any run of blanks or tabs. The text
// types looked up here come back with charset=utf-8 added, while image/x-Fancy keeps its spelling
// and gets none.
TEST(MimeTableTest, MimeTypesFileAddsCharsetToTextAndKeepsEarlierEntries) {
  MimeTable table = BuiltinMimeTable();
  table.AddMimeTypesText(
      "# comment line\n"
      "text/markdown\t\t\tmd markdown\n"
      "text/csv; charset=iso-8859-1  csv  # trailing comment\n"
      "application/javascript js\n"  // the built-in .js stays
      "application/x-empty\n"
      "image/x-Fancy FNC\r\n"
      "bogus-type foo\n");
  EXPECT_EQ(table.Lookup(".md"), "text/markdown; charset=utf-8");
  EXPECT_EQ(table.Lookup(".markdown"), "text/markdown; charset=utf-8");
  EXPECT_EQ(table.Lookup(".js"), "text/javascript; charset=utf-8");
  // Listed as FNC before a CR LF, so the match also shows that the CR does not become part of the
  // extension. The lower-case lookup below finds the same entry.
  EXPECT_EQ(table.Lookup(".FNC"), "image/x-Fancy");
  EXPECT_EQ(table.Lookup(".fnc"), "image/x-Fancy");
  // bogus-type has no slash, so its line adds nothing.
  EXPECT_EQ(table.Lookup(".foo"), "");
}

// Lines read weight:type:glob, with an optional flag field after the glob. Globs other than a star
// followed by an extension, such as *~ and [Mm]akefile, are passed over, as are comments and
// malformed lines.
TEST(MimeTableTest, Globs2KeepsPlainExtensionGlobsOnly) {
  MimeTable table;
  table.AddGlobs2Text(
      "# generated\n"
      "80:text/x-csrc:*.c\n"
      "50:text/x-c++src:*.C:cs\n"
      "50:application/x-compressed-tar:*.tar.gz\n"
      "50:application/x-trash:*~\n"
      "10:text/x-makefile:[Mm]akefile\n"
      "10:text/x-other:*.c\n"
      "garbage line\n");
  // *.c is listed twice; the entry with weight 80, which also comes first, holds against the one
  // with weight 10.
  EXPECT_EQ(table.Lookup(".c"), "text/x-csrc; charset=utf-8");
  // An exact match goes before the lower-case one, so .C and .c can have different types.
  EXPECT_EQ(table.Lookup(".C"), "text/x-c++src; charset=utf-8");
  // A glob with two dots is stored under its whole ending, so .tar.gz is found and .gz alone is
  // not.
  EXPECT_EQ(table.Lookup(".tar.gz"), "application/x-compressed-tar");
  EXPECT_EQ(table.Lookup(".gz"), "");
}

// TypeByExtension takes no table from the caller, so the extensions checked here are ones that
// BuiltinMimeTable also has, with the same types expected.
TEST(MimeTableTest, SystemTableKeepsBuiltinEntries) {
  EXPECT_EQ(TypeByExtension(".js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(TypeByExtension(".xml"), "text/xml; charset=utf-8");
  EXPECT_EQ(TypeByExtension(".pdf"), "application/pdf");
}

// One sample: its test name, the bytes and the expected type. The bytes are a std::string because
// many samples contain NUL, at which a C string would end.
struct SniffCase {
  const char* name;
  std::string data;
  const char* type;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SniffCase. Without it, a failure would show the raw bytes of the struct instead of the sample's
// name.
void PrintTo(const SniffCase& c, std::ostream* os) { *os << c.name; }

class SniffTest : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffTest, GivesTheStandardsType) {
  EXPECT_EQ(SniffContentType(GetParam().data), GetParam().type);
}

// Builds an MP4 ftyp box: a four-byte big-endian size, "ftyp", the major brand, four zero bytes
// for the minor version, then the compatible brands. Brands are four characters each, run together
// without separators.
std::string Mp4(const std::string& major, const std::string& compatible) {
  std::string box = "ftyp" + major + "\0\0\0\0"s + compatible;
  std::string size(4, '\0');
  // The size counts its own four bytes: for Mp4("mp42", "") the box is 4 + 4 + 4 = 12, so 16 is
  // stored. Only the lowest byte is set, which is enough while the total stays below 256.
  size[3] = static_cast<char>(box.size() + 4);
  return size + box;
}

// Samples holding NUL bytes need the s suffix, or the string would stop at the first one. The aiff
// literal is split because the A of AIFF would otherwise be read as another hex digit of \x10.
// Near misses sit beside the matches: mp4_box_longer_than_data declares 260 bytes but has 16, and
// png_truncated lacks the last signature byte. At the limit, a NUL at index 511 is the 512th byte
// and makes the data binary, while one at index 512 goes unseen.
const SniffCase kSniffCases[] = {
    // Scriptable types: whitespace skipped, case folded, a space or ">" required after.
    {"doctype", "<!DOCTYPE html>\n<html>", "text/html; charset=utf-8"},
    {"html_lower_ws", " \t\r\n\f<html><body>", "text/html; charset=utf-8"},
    {"head", "<HEAD ", "text/html; charset=utf-8"},
    {"script", "<script>", "text/html; charset=utf-8"},
    {"iframe", "<iframe src=x>", "text/html; charset=utf-8"},
    {"h1", "<h1>Hi</h1>", "text/html; charset=utf-8"},
    {"div", "<div>", "text/html; charset=utf-8"},
    {"font", "<font>", "text/html; charset=utf-8"},
    {"table", "<table>", "text/html; charset=utf-8"},
    {"a", "<a href=x>", "text/html; charset=utf-8"},
    {"style", "<style>", "text/html; charset=utf-8"},
    {"title", "<title>", "text/html; charset=utf-8"},
    {"b", "<b>", "text/html; charset=utf-8"},
    {"body", "<body>", "text/html; charset=utf-8"},
    {"br", "<br>", "text/html; charset=utf-8"},
    {"p", "<p>", "text/html; charset=utf-8"},
    {"comment", "<!-- x -->", "text/html; charset=utf-8"},
    {"html_needs_terminator", "<html", "text/plain; charset=utf-8"},
    {"html_other_terminator", "<htmlx>", "text/plain; charset=utf-8"},
    {"bold_prefix_is_not_b", "<bx>", "text/plain; charset=utf-8"},
    {"xml", "  <?xml version=\"1.0\"?>", "text/xml; charset=utf-8"},
    {"xml_is_case_sensitive", "<?XML version", "text/plain; charset=utf-8"},
    {"pdf", "%PDF-1.7\n\x80\x81", "application/pdf"},
    {"pdf_no_ws_skip", " %PDF-1.7", "text/plain; charset=utf-8"},
    {"postscript", "%!PS-Adobe-3.0", "application/postscript"},
    {"utf16be_bom", "\xFE\xFF\0h"s, "text/plain; charset=utf-16be"},
    {"utf16le_bom", "\xFF\xFEh\0"s, "text/plain; charset=utf-16le"},
    {"utf8_bom", "\xEF\xBB\xBFhello", "text/plain; charset=utf-8"},
    // Images.
    {"ico", "\0\0\1\0\1\0"s, "image/x-icon"},
    {"cur", "\0\0\2\0\1\0"s, "image/x-icon"},
    {"bmp", "BM\x36\0\0\0"s, "image/bmp"},
    {"gif87", "GIF87a\1\0"s, "image/gif"},
    {"gif89", "GIF89a\1\0"s, "image/gif"},
    {"webp", "RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
    {"png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "image/png"},
    {"png_truncated", "\x89PNG\r\n\x1A", "application/octet-stream"},
    {"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
    // Audio and video.
    {"aiff",
     "FORM\0\0\0\x10"
     "AIFF"s,
     "audio/aiff"},
    {"mp3_id3", "ID3\x04\0\0"s, "audio/mpeg"},
    {"ogg", "OggS\0\2"s, "application/ogg"},
    {"midi", "MThd\0\0\0\x06\0\1"s, "audio/midi"},
    {"avi", "RIFF\0\1\0\0AVI LIST"s, "video/avi"},
    {"wave", "RIFF\0\1\0\0WAVEfmt "s, "audio/wave"},
    {"riff_other", "RIFF\0\1\0\0CDXA"s, "application/octet-stream"},
    {"mp4_major_brand", Mp4("mp42", ""), "video/mp4"},
    {"mp4_compatible_brand", Mp4("isom", "avc1mp41"), "video/mp4"},
    {"mp4_no_mp4_brand", Mp4("qt  ", "qt  "), "application/octet-stream"},
    {"mp4_box_longer_than_data", "\0\0\1\4ftypmp42\0\0\0\0"s, "application/octet-stream"},
    {"webm", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm\x42\x87"s, "video/webm"},
    {"matroska", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x88matroska"s,
     "application/octet-stream"},
    {"ebml_cut_short", "\x1A\x45\xDF\xA3\x42\x82\x84we"s, "application/octet-stream"},
    // Fonts.
    {"eot", std::string(34, '\1') + "LP\0\0"s, "application/vnd.ms-fontobject"},
    {"ttf", "\0\1\0\0\0\x0E"s, "font/ttf"},
    {"otf", "OTTO\0\x0B"s, "font/otf"},
    {"ttc", "ttcf\0\1"s, "font/collection"},
    {"woff", "wOFF\0\1"s, "font/woff"},
    {"woff2", "wOF2\0\1"s, "font/woff2"},
    // Archives.
    {"gzip", "\x1F\x8B\x08\0"s, "application/x-gzip"},
    {"zip", "PK\x03\x04\x14\0"s, "application/zip"},
    {"rar_table", "Rar \x1A\x07\0"s, "application/x-rar-compressed"},
    {"rar4", "Rar!\x1A\x07\0\xCF"s, "application/x-rar-compressed"},
    {"rar5", "Rar!\x1A\x07\x01\0"s, "application/x-rar-compressed"},
    // Text against binary: TAB, LF, FF, CR and ESC are text; every other control is binary.
    {"empty", "", "text/plain; charset=utf-8"},
    {"text_controls", "a\tb\nc\fd\re\x1B[0m", "text/plain; charset=utf-8"},
    {"utf8_text", "h\xC3\xA9llo \xE2\x9C\x93", "text/plain; charset=utf-8"},
    {"nul", "abc\0"s, "application/octet-stream"},
    {"soh", "\x01", "application/octet-stream"},
    {"backspace", "\x08", "application/octet-stream"},
    {"vertical_tab", "\x0B", "application/octet-stream"},
    {"shift_out", "\x0E", "application/octet-stream"},
    {"substitute", "\x1A", "application/octet-stream"},
    {"file_separator", "\x1C", "application/octet-stream"},
    {"unit_separator", "\x1F", "application/octet-stream"},
    {"delete_is_text", "\x7F", "text/plain; charset=utf-8"},
    // Only the first 512 bytes count.
    {"binary_after_512", std::string(512, 'a') + "\0"s, "text/plain; charset=utf-8"},
    {"binary_at_511", std::string(511, 'a') + "\0"s, "application/octet-stream"},
};

// The lambda names each test after its sample, as in
// Signatures/SniffTest.GivesTheStandardsType/png. GoogleTest therefore requires the names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Signatures, SniffTest, ::testing::ValuesIn(kSniffCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::util
