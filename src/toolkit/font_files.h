#pragma once
// The font files text is drawn with, found through fontconfig once per process: DejaVu Sans for body
// text and League Spartan for titles and big numbers. A missing display face falls back to the bold
// body face, a missing body face to whatever sans-serif fontconfig offers; an empty path means none.
#include <string>

enum class FontFace { Body, BodyBold, Display };

const std::string& FontFile(FontFace face);
// Which fallback the lookup had to take for the face, empty when it found the wanted family.
const std::string& FontFallbackNote(FontFace face);
