/*
 * Asks fontconfig for the files of three faces and keeps the paths, with a note for each fallback,
 * in one Lookup built on first use. Match makes a single query; the Lookup constructor tries the
 * wanted families and then fills the gaps. The public functions index its arrays by FontFace, so
 * slots 0, 1 and 2 must keep the order Body, BodyBold, Display.
 */
#include "toolkit/font_files.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>
#include <array>
#include <mutex>

namespace {
struct Wanted {
  const char* pattern;
  const char* family;
};

// The file fontconfig picks for the pattern, empty when its best match is another family (fontconfig
// always answers something) and `family` is given.
std::string Match(const char* pattern, const char* family) {
  std::string path;
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!p) return path;
  // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
  // rules first, then defaults for what is still unset.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result = FcResultNoMatch;
  if (FcPattern* m = FcFontMatch(nullptr, p, &result)) {
    FcChar8* file = nullptr;
    FcChar8* got = nullptr;
    bool familyOk = !family || (FcPatternGetString(m, FC_FAMILY, 0, &got) == FcResultMatch &&
                                strcasecmp(reinterpret_cast<const char*>(got), family) == 0);
    // The strings fontconfig returns belong to m, so the path is copied before m is destroyed.
    if (familyOk && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return path;
}

struct Lookup {
  std::array<std::string, 3> files;
  std::array<std::string, 3> notes;
  Lookup() {
    files[0] = Match("DejaVu Sans:style=Book", "DejaVu Sans");
    files[1] = Match("DejaVu Sans:style=Bold", "DejaVu Sans");
    files[2] = Match("League Spartan:style=ExtraBold", "League Spartan");
    for (int i : {0, 1}) {
      if (!files[i].empty()) continue;
      // A null family accepts whatever font fontconfig answers, so the path stays empty only when
      // it yields no file at all.
      files[i] = Match(i == 0 ? "sans-serif" : "sans-serif:bold", nullptr);
      notes[i] = "DejaVu Sans not found; using " + (files[i].empty() ? std::string("no font") : files[i]);
    }
    // Has to follow the loop: files[1] may have been replaced by a fallback there, and the display
    // face takes it as it then stands.
    if (files[2].empty()) {
      files[2] = files[1];
      notes[2] = "League Spartan not found; titles use " + (files[2].empty() ? std::string("no font") : files[2]);
    }
  }
};

const Lookup& Fonts() {
  static const Lookup lookup;  // thread-safe once; fontconfig reads its configuration here
  return lookup;
}
}  // namespace

const std::string& FontFile(FontFace face) { return Fonts().files[static_cast<int>(face)]; }
const std::string& FontFallbackNote(FontFace face) { return Fonts().notes[static_cast<int>(face)]; }
