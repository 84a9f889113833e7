/*
 * Fits text by trial: Fit splits it into words and icons, then has Measure try sizes from the
 * label's own downwards until one fits or the floor is reached. Measure works with fonts opened at
 * output pixels and divides the results back into canvas pixels, so box and text compare in one
 * unit. Answers are cached by shown text, box, size, face, wrapping and scale, and open fonts are
 * kept until the fitter is destroyed.
 */
#include "app/text_fit.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/log.h"
#include "engine/translation.h"
#include "toolkit/label.h"

namespace {

// The icons a catalogue may put into a text, by the name it writes between braces.
constexpr std::pair<const char*, const char*> kIcons[] = {{"{coin}", "icon_credits_small"},
                                                          {"{gem}", "icon_premium_small"}};
// Shown text kept per language; more than this and the cache starts again.
constexpr size_t kCacheLimit = 2048;

// Takes the earliest token from the current position each time round. "{coin} 40" becomes an icon
// run and the words " 40", with the space kept; an empty text gives no runs.
std::vector<TextRun> Runs(const std::string& text) {
  std::vector<TextRun> runs;
  size_t at = 0;
  while (at < text.size()) {
    size_t next = std::string::npos;
    const char* icon = nullptr;
    size_t tokenLength = 0;
    for (auto [token, sprite] : kIcons) {
      size_t found = text.find(token, at);
      // find returns npos, the largest size_t, when the token is absent, so a missing token never
      // wins.
      if (found < next) {
        next = found;
        icon = sprite;
        tokenLength = std::char_traits<char>::length(token);
      }
    }
    if (next == std::string::npos) {
      runs.push_back({text.substr(at), {}});
      break;
    }
    if (next > at) runs.push_back({text.substr(at, next - at), {}});
    runs.push_back({{}, icon});
    at = next + tokenLength;
  }
  return runs;
}

}  // namespace

int TextFitter::FloorOf(int fontSize) {
  // 40 may shrink to 24, 20 only to 18 (60 % would be 12), and 14 stays 14.
  return std::min(fontSize, std::max(kReadableFontSize, static_cast<int>(std::lround(fontSize * 0.6))));
}

int TextFitter::Pixels(float size, float scale) {
  return std::max(1, static_cast<int>(std::lround(size * std::clamp(scale, 0.25f, 4.0f))));
}

FontFace TextFitter::FaceOf(const Label& l) {
  if (l.font == "display") return FontFace::Display;
  return l.bold ? FontFace::BodyBold : FontFace::Body;
}

TextFitter::TextFitter() : ttf_(TTF_Init() == 0) {
  if (!ttf_) Log::Error(std::string("SDL_ttf did not start: ") + TTF_GetError());
}

TextFitter::~TextFitter() {
  // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  if (ttf_) TTF_Quit();
}

TTF_Font* TextFitter::Font(int pixels, FontFace face) {
  // Clamped before the key is built, so sizes outside the range share the font of the nearest
  // limit.
  pixels = std::clamp(pixels, 4, 400);
  FontKey key{pixels, face};
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  auto warnOnce = [this](const std::string& line, bool error) {
    if (std::find(warned_.begin(), warned_.end(), line) != warned_.end()) return;
    warned_.push_back(line);
    if (error) {
      Log::Error(line);
    } else {
      Log::Warning(line);
    }
  };
  const std::string& path = FontFile(face);
  if (const std::string& note = FontFallbackNote(face); !note.empty()) warnOnce(note, false);
  TTF_Font* f = path.empty() || !ttf_ ? nullptr : TTF_OpenFont(path.c_str(), pixels);
  // A face that does not open falls back to the body font, which is then stored under the face
  // asked for. When that fails too, nothing is stored: the next call tries again, but warned_
  // keeps the log to one line.
  if (!f && ttf_ && face != FontFace::Body && !FontFile(FontFace::Body).empty())
    f = TTF_OpenFont(FontFile(FontFace::Body).c_str(), pixels);
  if (!f) {
    warnOnce("Font not found: " + (path.empty() ? std::string("none") : path), true);
    return nullptr;
  }
  fonts_[key] = f;
  return f;
}

TextFitter::Measured TextFitter::Measure(const std::vector<TextRun>& runs, float boxWidth, float boxHeight, int size,
                                         FontFace face, bool wrap, float scale, bool* wrapped) {
  Measured m;
  *wrapped = false;
  // The same clamp as in Pixels, so dividing by k undoes exactly the scale the font was opened at.
  const float k = std::clamp(scale, 0.25f, 4.0f);
  TTF_Font* font = Font(Pixels(size, scale), face);
  if (!font) return m;
  const float lineHeight = TTF_FontHeight(font) / k;
  const bool anyWidth = boxWidth <= 0, anyHeight = boxHeight <= 0;
  // On one line: the words' width and the icons', each icon a square of the line's height.
  float width = 0;
  for (const TextRun& run : runs) {
    if (!run.icon.empty()) {
      width += lineHeight;
      continue;
    }
    int w = 0;
    if (TTF_SizeUTF8(font, run.text.c_str(), &w, nullptr) == 0) width += w / k;
  }
  m.width = width;
  m.height = lineHeight;
  const bool newline = runs.size() == 1 && runs[0].text.find('\n') != std::string::npos;
  // The half pixel of slack keeps rounding from rejecting a text that just fills its box.
  if (!newline && (anyWidth || width <= boxWidth + 0.5f)) {
    m.fits = anyHeight || lineHeight <= boxHeight + 0.5f;
    return m;
  }
  // Icons stay on one line with their number; text wraps where the label lets it.
  if (runs.size() != 1 || (!wrap && !newline)) return m;
  const std::string& text = runs[0].text;
  // SDL_ttf breaks lines at spaces: a word wider than the box cannot be wrapped into it.
  std::istringstream words(text);
  std::string word;
  bool wordsFit = true;
  while (words >> word) {
    int w = 0;
    if (TTF_SizeUTF8(font, word.c_str(), &w, nullptr) == 0 && !anyWidth && w / k > boxWidth + 0.5f) wordsFit = false;
  }
  // A wrap width of 0 makes SDL_ttf break only at the text's own newlines.
  const int wrapPixels = wrap && !anyWidth ? Pixels(boxWidth, scale) : 0;
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                  static_cast<Uint32>(wrapPixels));
  if (!s) return m;
  m.height = s->h / k;
  m.width = std::min(width, s->w / k);
  SDL_FreeSurface(s);
  *wrapped = wrapPixels > 0;
  // For wrapped text the longest word decides whether the width fits, not the surface's width.
  m.fits = wordsFit && (anyWidth || m.width <= boxWidth + 0.5f || wrapPixels > 0) &&
           (anyHeight || m.height <= boxHeight + 0.5f);
  return m;
}

FittedText TextFitter::Fit(const std::string& shown, float boxWidth, float boxHeight, int fontSize, FontFace face,
                           bool wrap, float scale) {
  // A new translation generation empties the cache, as does reaching the limit.
  if (uint64_t g = Translation::Generation(); g != generation_ || cache_.size() >= kCacheLimit) {
    cache_.clear();
    generation_ = g;
  }
  std::ostringstream key;
  // Scale enters the key in hundredths, so 1.5 and 1.501 both give 150 and share an answer.
  key << shown << '\x1f' << boxWidth << 'x' << boxHeight << ':' << fontSize << ':' << static_cast<int>(face) << ':'
      << wrap << ':' << Pixels(100, scale);
  if (auto it = cache_.find(key.str()); it != cache_.end()) return it->second;

  FittedText f;
  f.text = shown;
  f.runs = Runs(shown);
  f.face = face;
  const int floor = FloorOf(std::max(fontSize, 1));
  // Steps are a sixteenth of the size, at least 1, and stop exactly on the floor: 40 goes 38, 36,
  // 34, 32, 30, 29 and so on to 24. If even the floor is too big, the answer keeps that size with
  // fits false.
  for (int size = std::max(fontSize, 1);; size = std::max(floor, size - std::max(1, size / 16))) {
    bool wrapped = false;
    Measured m = Measure(f.runs, boxWidth, boxHeight, size, face, wrap, scale, &wrapped);
    f.fontSize = size;
    f.width = m.width;
    f.height = m.height;
    f.wrap = wrapped;
    f.fits = m.fits;
    if (m.fits || size <= floor) break;
  }
  cache_.emplace(key.str(), f);
  return f;
}

FittedText TextFitter::Fit(const Label& label, float scale) {
  return Fit(Translation::Translate(label.text), label.size.x, label.size.y, label.fontSize, FaceOf(label), label.wrap,
             scale);
}
