/*
 * Walks text one sequence at a time, with SequenceLength setting the step for the public
 * functions. The step is at least one byte, so the loops end on malformed text too, and invalid
 * bytes are passed on unchanged.
 */
#include "engine/utf8.h"

namespace {
// Bytes in the sequence that starts with `lead`, or 1 when it starts none.
size_t SequenceLength(std::string_view text, size_t at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text counts byte by byte.
  if (n == 1 || at + n > text.size()) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return n;
}

// Writes at most three bytes, so cp must be below 0x10000; Upper passes 0x178 at most.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}
}  // namespace

std::vector<std::string> utf8::Characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    size_t n = SequenceLength(text, at);
    out.emplace_back(text.substr(at, n));
    at += n;
  }
  return out;
}

size_t utf8::Length(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += SequenceLength(text, at)) ++count;
  return count;
}

std::string utf8::Prefix(std::string_view text, size_t count) {
  size_t at = 0;
  for (size_t i = 0; i < count && at < text.size(); ++i) at += SequenceLength(text, at);
  return std::string(text.substr(0, at));
}

std::string utf8::Upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t n = SequenceLength(text, at);
    auto b0 = static_cast<unsigned char>(text[at]);
    if (n == 1 && b0 >= 'a' && b0 <= 'z') {
      out += char(b0 - 'a' + 'A');
    } else if (n == 2 && (b0 == 0xC3)) {
      // Lead byte 0xC3 covers 0xC0 to 0xFF: "ñ" (C3 B1) gives 0xF1, becomes 0xD1 and is written as
      // C3 91. The division sign 0xF7 has no capital, and 0xFF minus 0x20 would be "ß", so it maps
      // to 0x178.
      char32_t cp = 0xC0 | (static_cast<unsigned char>(text[at + 1]) & 0x3F);
      if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
        cp -= 0x20;
      else if (cp == 0xFF)
        cp = 0x178;
      Append(out, cp);
    } else {
      out.append(text.substr(at, n));
    }
    at += n;
  }
  return out;
}
