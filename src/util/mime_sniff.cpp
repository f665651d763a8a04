// Content sniffing after the WHATWG MIME Sniffing Standard's rules for identifying an unknown
// MIME type, with the scriptable types (HTML, XML, PDF) included and font signatures added.
#include <cstdint>
#include <string>
#include <string_view>

#include "util/mime.h"

namespace quillet::util {
namespace {

using Bytes = std::string_view;

constexpr std::size_t kSniffLength = 512;

std::uint8_t At(Bytes data, std::size_t i) { return static_cast<std::uint8_t>(data[i]); }

bool IsWhitespaceByte(std::uint8_t b) {
  return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

bool IsTagTerminating(std::uint8_t b) { return b == 0x20 || b == 0x3E; }

// The standard's pattern matching: `data & mask == pattern` byte by byte from `offset`.
// An empty mask means all 0xFF.
bool Matches(Bytes data, std::size_t offset, Bytes pattern, Bytes mask = {}) {
  if (offset > data.size() || data.size() - offset < pattern.size()) return false;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    std::uint8_t m = mask.empty() ? 0xFF : static_cast<std::uint8_t>(mask[p]);
    if ((At(data, offset + p) & m) != static_cast<std::uint8_t>(pattern[p])) return false;
  }
  return true;
}

// HTML openers: case-insensitive for ASCII letters, after leading whitespace, and followed by
// a space or ">".
bool MatchesHtml(Bytes data, std::size_t start, Bytes upper_pattern) {
  if (start > data.size() || data.size() - start < upper_pattern.size() + 1) return false;
  for (std::size_t p = 0; p < upper_pattern.size(); ++p) {
    std::uint8_t want = static_cast<std::uint8_t>(upper_pattern[p]);
    std::uint8_t got = At(data, start + p);
    if (want >= 'A' && want <= 'Z') got &= 0xDF;
    if (got != want) return false;
  }
  return IsTagTerminating(At(data, start + upper_pattern.size()));
}

std::string_view SniffScriptable(Bytes data) {
  static constexpr std::string_view kHtml[] = {
      "<!DOCTYPE HTML", "<HTML", "<HEAD",  "<SCRIPT", "<IFRAME", "<H1",   "<DIV", "<FONT",
      "<TABLE",         "<A",    "<STYLE", "<TITLE",  "<B",      "<BODY", "<BR",  "<P",
      "<!--",
  };
  std::size_t start = 0;
  while (start < data.size() && IsWhitespaceByte(At(data, start))) ++start;
  for (Bytes pattern : kHtml) {
    if (MatchesHtml(data, start, pattern)) return "text/html; charset=utf-8";
  }
  if (Matches(data, start, "<?xml")) return "text/xml; charset=utf-8";
  if (Matches(data, 0, "%PDF-")) return "application/pdf";
  return {};
}

std::string_view SniffTextMarkers(Bytes data) {
  if (Matches(data, 0, "%!PS-Adobe-")) return "application/postscript";
  if (Matches(data, 0, "\xFE\xFF")) return "text/plain; charset=utf-16be";
  if (Matches(data, 0, "\xFF\xFE")) return "text/plain; charset=utf-16le";
  if (Matches(data, 0, "\xEF\xBB\xBF")) return "text/plain; charset=utf-8";
  return {};
}

std::string_view SniffImage(Bytes data) {
  using namespace std::string_view_literals;
  if (Matches(data, 0, "\x00\x00\x01\x00"sv)) return "image/x-icon";
  if (Matches(data, 0, "\x00\x00\x02\x00"sv)) return "image/x-icon";
  if (Matches(data, 0, "BM")) return "image/bmp";
  if (Matches(data, 0, "GIF87a") || Matches(data, 0, "GIF89a")) return "image/gif";
  if (Matches(data, 0, "RIFF\0\0\0\0WEBPVP"sv,
              "\xFF\xFF\xFF\xFF\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF"sv)) {
    return "image/webp";
  }
  if (Matches(data, 0, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (Matches(data, 0, "\xFF\xD8\xFF")) return "image/jpeg";
  return {};
}

std::uint32_t BigEndian32(Bytes data, std::size_t i) {
  return (std::uint32_t{At(data, i)} << 24) | (std::uint32_t{At(data, i + 1)} << 16) |
         (std::uint32_t{At(data, i + 2)} << 8) | std::uint32_t{At(data, i + 3)};
}

// An ISO base media file whose "ftyp" box names an mp4 brand.
bool IsMp4(Bytes data) {
  if (data.size() < 12) return false;
  std::uint32_t box_size = BigEndian32(data, 0);
  if (data.size() < box_size || box_size % 4 != 0) return false;
  if (!Matches(data, 4, "ftyp")) return false;
  if (Matches(data, 8, "mp4")) return true;
  // Compatible brands follow the major brand and the minor version.
  for (std::size_t read = 16; read < box_size; read += 4) {
    if (Matches(data, read, "mp4")) return true;
  }
  return false;
}

// An EBML header whose DocType element (0x4282) says "webm".
bool IsWebm(Bytes data) {
  if (!Matches(data, 0, "\x1A\x45\xDF\xA3")) return false;
  std::size_t iter = 4;
  while (iter + 1 < data.size() && iter < 38) {
    if (At(data, iter) == 0x42 && At(data, iter + 1) == 0x82) {
      iter += 2;
      if (iter >= data.size()) return false;
      // The element's size is a variable-length integer: its leading zero bits give its length.
      std::size_t number_size = 1;
      for (std::uint8_t mask = 0x80; number_size < 8 && (At(data, iter) & mask) == 0; mask >>= 1) {
        ++number_size;
      }
      iter += number_size;
      if (iter + 4 >= data.size()) return false;
      // The DocType value may be padded with leading NUL bytes.
      std::size_t value = iter;
      while (value < data.size() && At(data, value) == 0x00) ++value;
      if (Matches(data, value, "webm")) return true;
    }
    ++iter;
  }
  return false;
}

std::string_view SniffAudioVideo(Bytes data) {
  using namespace std::string_view_literals;
  constexpr Bytes kRiffMask = "\xFF\xFF\xFF\xFF\0\0\0\0\xFF\xFF\xFF\xFF"sv;
  if (Matches(data, 0, "FORM\0\0\0\0AIFF"sv, kRiffMask)) return "audio/aiff";
  if (Matches(data, 0, "ID3")) return "audio/mpeg";
  if (Matches(data, 0, "OggS\0"sv)) return "application/ogg";
  if (Matches(data, 0, "MThd\0\0\0\x06"sv)) return "audio/midi";
  if (Matches(data, 0, "RIFF\0\0\0\0AVI "sv, kRiffMask)) return "video/avi";
  if (Matches(data, 0, "RIFF\0\0\0\0WAVE"sv, kRiffMask)) return "audio/wave";
  if (IsMp4(data)) return "video/mp4";
  if (IsWebm(data)) return "video/webm";
  return {};
}

std::string_view SniffFont(Bytes data) {
  using namespace std::string_view_literals;
  // Embedded OpenType: "LP" at offset 34, after the header's sizes and version fields.
  if (Matches(data, 34, "LP")) return "application/vnd.ms-fontobject";
  if (Matches(data, 0, "\x00\x01\x00\x00"sv)) return "font/ttf";
  if (Matches(data, 0, "OTTO")) return "font/otf";
  if (Matches(data, 0, "ttcf")) return "font/collection";
  if (Matches(data, 0, "wOFF")) return "font/woff";
  if (Matches(data, 0, "wOF2")) return "font/woff2";
  return {};
}

std::string_view SniffArchive(Bytes data) {
  using namespace std::string_view_literals;
  if (Matches(data, 0, "\x1F\x8B\x08")) return "application/x-gzip";
  if (Matches(data, 0, "PK\x03\x04")) return "application/zip";
  // The standard's table reads "Rar " (0x20); real RAR 4 and 5 archives start "Rar!".
  if (Matches(data, 0, "Rar \x1A\x07\x00"sv) || Matches(data, 0, "Rar!\x1A\x07\x00"sv) ||
      Matches(data, 0, "Rar!\x1A\x07\x01\x00"sv)) {
    return "application/x-rar-compressed";
  }
  return {};
}

// Binary data bytes: control characters other than TAB, LF, FF, CR and ESC.
bool HasBinaryByte(Bytes data) {
  for (char c : data) {
    auto b = static_cast<std::uint8_t>(c);
    if (b <= 0x08 || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string SniffContentType(std::string_view data) {
  data = data.substr(0, kSniffLength);
  for (auto sniff :
       {SniffScriptable, SniffTextMarkers, SniffImage, SniffAudioVideo, SniffFont, SniffArchive}) {
    if (std::string_view type = sniff(data); !type.empty()) return std::string(type);
  }
  return HasBinaryByte(data) ? "application/octet-stream" : "text/plain; charset=utf-8";
}

}  // namespace quillet::util
