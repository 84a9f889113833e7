#pragma once
// How a label's text is shown: in the player's language (engine/translation.h), at the largest size
// from its own down to a readable floor at which it fits the label's box, on one line or (where the
// label wraps) on several. The renderer draws what Fit answers and the layout checks measure with
// the same answer, so what is measured is what is drawn. A translation may put a currency's icon
// in the text ("{coin} 40", "{gem} 20"): it is drawn as that icon, one line high. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "toolkit/font_files.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name
class Label;

// A piece of shown text: words, or an icon (a sprite's name) in their line.
struct TextRun {
  std::string text;
  std::string icon;
};

struct FittedText {
  std::string text;           // what is shown, icons as written in the catalogue
  std::vector<TextRun> runs;  // the text split at its icons
  int fontSize = 0;           // canvas pixels
  FontFace face = FontFace::Body;
  bool wrap = false;            // wrapped at the box's width
  float width = 0, height = 0;  // the text's extent, canvas pixels
  bool fits = true;             // within the box at fontSize
  bool HasIcons() const { return runs.size() > 1 || (runs.size() == 1 && !runs[0].icon.empty()); }
};

class TextFitter {
 public:
  // Smaller than this no text is made to fit (canvas pixels, the smallest the screens use); a label
  // set smaller keeps its size.
  static constexpr int kReadableFontSize = 18;
  // The smallest size a label of `fontSize` shrinks to: 60 % of it (a title stays a title), not under
  // the readable size.
  static int FloorOf(int fontSize);
  // Output pixels for `size` canvas pixels at `scale` output pixels per canvas pixel.
  static int Pixels(float size, float scale);
  static FontFace FaceOf(const Label& label);

  TextFitter();
  ~TextFitter();
  TextFitter(const TextFitter&) = delete;
  TextFitter& operator=(const TextFitter&) = delete;

  // A font of the face at `pixels` output pixels, opened once; null (logged once) when none opens.
  TTF_Font* Font(int pixels, FontFace face);

  // `text` shown in a box of boxWidth × boxHeight canvas pixels from `fontSize` on, at `scale`.
  // A box without a width or height takes any extent.
  FittedText Fit(const std::string& shown, float boxWidth, float boxHeight, int fontSize, FontFace face, bool wrap,
                 float scale);
  // The label's text translated, in its box.
  FittedText Fit(const Label& label, float scale);

 private:
  struct Measured {
    float width = 0, height = 0;
    bool fits = false;
  };
  Measured Measure(const std::vector<TextRun>& runs, float boxWidth, float boxHeight, int size, FontFace face,
                   bool wrap, float scale, bool* wrapped);

  struct FontKey {
    int pixels;
    FontFace face;
    bool operator<(const FontKey& o) const { return pixels != o.pixels ? pixels < o.pixels : face < o.face; }
  };
  std::map<FontKey, TTF_Font*> fonts_;
  std::vector<std::string> warned_;
  std::map<std::string, FittedText> cache_;
  unsigned long long generation_ = 0;
  bool ttf_ = false;
};
