// The catalogue seam built for WebAssembly, where the C library is Emscripten's musl: the real
// catalogues, switched back and forth while running (tests/translations/musl_check.sh runs it).
#include <cstdio>
#include <string>

#include "engine/translation.h"

int main() {
  if (!Translation::Open("/locale")) return 1;
  struct Case {
    const char* language;
    std::string text;
    const char* shown;
  };
  const Case cases[] = {
      {"es", "using", "En uso"},
      {"en", "using", "In use"},
      {"ca", "Tienda", "Botiga"},
      {"eu", Phrase("Puedes cerrar en %d s", {3}), "3 s barru itxi ahal izango duzu"},
      {"gl", "Tienda", "Tenda"},
      {"pt", Phrase("Lvl %d", {4}), "Nível 4"},
      {"en", Phrase("%s MB", {"12,3"}), "12.3 MB"},
  };
  int wrong = 0;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      Translation::Use(c.language);
      std::string shown = Translation::Translate(c.text);
      if (shown != c.shown) {
        std::printf("%s: \"%s\" shows \"%s\", not \"%s\"\n", c.language, c.text.c_str(), shown.c_str(), c.shown);
        ++wrong;
      }
    }
  }
  if (!wrong) std::printf("every language showed its own texts on musl\n");
  return wrong ? 1 : 0;
}
