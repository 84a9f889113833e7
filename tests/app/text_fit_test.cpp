// How a text is fitted to its label's box with the real fonts: kept, wrapped, shrunk down to a
// readable floor, or with a currency's icon in its line.
#include "app/text_fit.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/utf8.h"
#include "toolkit/label.h"

namespace {

TEST(TextFit, ATextKeepsItsSizeWhereItFitsWrapsWhereItMayAndShrinksNoLowerThanItsFloor) {
  TextFitter fitter;
  const std::string longText = "Pulsa Iniciar cuando estéis listos y un sonido marcará el inicio.";
  struct Case {
    std::string text;
    float width, height;
    int fontSize;
    bool wrap;
    int size;  // the size it is drawn at; 0: smaller than its own, above its floor
    bool wrapped, fits;
  };
  const Case cases[] = {
      {"Jugar", 300, 60, 40, true, 40, false, true},
      // Too wide for one line: wrapped at its size where the box is tall enough.
      {longText, 400, 200, 30, true, 30, true, true},
      // Where it is not, or wrapping is not allowed, a smaller size on one line.
      {"Preparar la noche", 200, 50, 30, false, 0, false, true},
      // Never under the floor, which is then an overflow for the layout checks to report.
      {longText, 200, 30, 24, false, 18, false, false},
      // A box without a size takes any text.
      {longText, 0, 0, 30, true, 30, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + std::to_string(int(c.width)) + "x" + std::to_string(int(c.height)));
    FittedText f = fitter.Fit(c.text, c.width, c.height, c.fontSize, FontFace::BodyBold, c.wrap, 1.0f);
    if (c.size) {
      EXPECT_EQ(f.fontSize, c.size);
    } else {
      EXPECT_LT(f.fontSize, c.fontSize);
      EXPECT_GT(f.fontSize, TextFitter::FloorOf(c.fontSize));
    }
    EXPECT_EQ(f.wrap, c.wrapped);
    EXPECT_EQ(f.fits, c.fits);
    if (c.fits && c.width > 0) {
      EXPECT_LE(f.width, c.width + 0.5f);
      EXPECT_LE(f.height, c.height + 0.5f);
    }
  }
  EXPECT_EQ(TextFitter::FloorOf(16), 16) << "a small label keeps its size";
  EXPECT_EQ(TextFitter::FloorOf(24), 18);
  EXPECT_EQ(TextFitter::FloorOf(112), 67) << "a title stays larger than body text";
}

TEST(TextFit, ACurrencyIconTakesALinesHeightBesideItsNumber) {
  TextFitter fitter;
  FittedText plain = fitter.Fit(" 40", 300, 60, 30, FontFace::BodyBold, true, 1.0f);
  FittedText priced = fitter.Fit("{coin} 40", 300, 60, 30, FontFace::BodyBold, true, 1.0f);
  ASSERT_EQ(priced.runs.size(), 2u);
  EXPECT_EQ(priced.runs[0].icon, "icon_credits_small");
  EXPECT_EQ(priced.runs[1].text, " 40");
  EXPECT_FLOAT_EQ(priced.width, plain.width + priced.height);
  EXPECT_TRUE(fitter.Fit("{gem} 20", 300, 60, 30, FontFace::BodyBold, true, 1.0f).HasIcons());
  EXPECT_FALSE(plain.HasIcons());
}

}  // namespace

// Every letter the six catalogues write (ç, ñ, l·l, ã, õ, «», …) has a glyph in each face a label
// may use, so no translation shows a missing-glyph box.
TEST(TextFit, EveryFaceHasAGlyphForEveryCharacterOfTheCatalogues) {
  TextFitter fitter;
  std::set<char32_t> used;
  for (const char* lang : {"es", "en", "ca", "eu", "gl", "pt"}) {
    std::ifstream in(std::string(QB_SOURCE_DIR) + "/po/" + lang + ".po");
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& ch : utf8::Characters(text.str())) {
      char32_t cp = 0;
      const auto* b = reinterpret_cast<const unsigned char*>(ch.data());
      if (ch.size() == 1) cp = b[0];
      if (ch.size() == 2) cp = ((b[0] & 0x1f) << 6) | (b[1] & 0x3f);
      if (ch.size() == 3) cp = ((b[0] & 0x0f) << 12) | ((b[1] & 0x3f) << 6) | (b[2] & 0x3f);
      if (ch.size() == 4) cp = ((b[0] & 0x07) << 18) | ((b[1] & 0x3f) << 12) | ((b[2] & 0x3f) << 6) | (b[3] & 0x3f);
      if (cp >= 0x20) used.insert(cp);
    }
  }
  ASSERT_GT(used.size(), 100u);
  for (char32_t required : {U'ç', U'ñ', U'·', U'ã', U'õ', U'à', U'ü', U'«', U'»', U'…'})
    EXPECT_TRUE(used.count(required));
  for (FontFace face : {FontFace::Body, FontFace::BodyBold, FontFace::Display}) {
    TTF_Font* font = fitter.Font(30, face);
    ASSERT_NE(font, nullptr);
    std::string missing;
    for (char32_t cp : used)
      if (!TTF_GlyphIsProvided32(font, cp)) missing += " U+" + std::to_string(static_cast<unsigned>(cp));
    EXPECT_EQ(missing, "") << "face " << static_cast<int>(face) << " (" << FontFile(face) << ")";
  }
}
