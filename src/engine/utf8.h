#pragma once
// UTF-8 text by character, as players type and read it ("ñ" is one character, two bytes). A byte
// that does not start a valid sequence counts as one character of its own.
#include <string>
#include <string_view>
#include <vector>

namespace utf8 {
// The characters of the text, each as its bytes.
std::vector<std::string> Characters(std::string_view text);
size_t Length(std::string_view text);
// The first `count` characters.
std::string Prefix(std::string_view text, size_t count);
// Upper case for the letters of the languages our players write (ASCII and Latin-1: "ñ" -> "Ñ",
// "ç" -> "Ç", "á" -> "Á", "ÿ" -> "Ÿ"); every other character stays as it is.
std::string Upper(std::string_view text);
}  // namespace utf8
