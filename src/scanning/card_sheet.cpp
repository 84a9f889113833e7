#include "scanning/card_sheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <memory>
#include <stdexcept>

#include "catalogue/box_codes.h"
#include "engine/service.h"
#include "platform/barcode/barcode.h"

namespace {
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

const char* BoxTitle(const std::string& prefix, const std::string& code) {
  if (code == "0123456789") return "Código de prueba";
  if (prefix == "QVSITU00") return "Situación";
  if (prefix == "QVSILA00") return "Sílaba";
  if (prefix == "QVCATE00") return "Categoría";
  return "Una tras otra";
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
struct FontDeleter {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// Draws text centred on x with its top at y.
bool DrawText(SDL_Surface* sheet, TTF_Font* font, const std::string& text, int cx, int y, SDL_Color color) {
  SurfacePtr rendered(TTF_RenderUTF8_Blended(font, text.c_str(), color));
  if (!rendered) return false;
  SDL_Rect to{cx - rendered->w / 2, y, rendered->w, rendered->h};
  return SDL_BlitSurface(rendered.get(), nullptr, sheet, &to) == 0;
}

void Frame(SDL_Surface* sheet, SDL_Rect r, Uint32 color, int t) {
  SDL_Rect edges[] = {
      {r.x, r.y, r.w, t}, {r.x, r.y + r.h - t, r.w, t}, {r.x, r.y, t, r.h}, {r.x + r.w - t, r.y, t, r.h}};
  for (auto& e : edges) SDL_FillRect(sheet, &e, color);
}
}  // namespace

std::vector<CardPlacement> CardSheetLayout() {
  std::vector<CardPlacement> out;
  const int cellW = kCardSheetWidth / 2, top = 300, cellH = (kCardSheetHeight - top) / 3;
  const int side = 740;  // 6.3 cm at 300 dpi: 2.2 mm modules, readable from 2 m
  int i = 0;
  for (auto& row : BoxCodeTable()) {
    int col = i % 2, line = i / 2;
    int cx = i == 4 ? kCardSheetWidth / 2 : col * cellW + cellW / 2;  // the test code sits centred below
    out.push_back({row.code, BoxTitle(row.prefix, row.code), cx - side / 2, top + line * cellH + 70, side});
    ++i;
  }
  return out;
}

bool PrintCardSheet(const std::string& pngPath, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (TTF_Init() != 0) return fail(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  struct TtfGuard {
    ~TtfGuard() { TTF_Quit(); }
  } ttfGuard;
  FontPtr title(TTF_OpenFont(kBoldFont, 90));
  FontPtr codeFont(TTF_OpenFont(kBoldFont, 110));
  FontPtr small(TTF_OpenFont(kFont, 64));
  if (!title || !codeFont || !small) return fail(std::string("cannot open the DejaVu fonts: ") + TTF_GetError());

  SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, kCardSheetWidth, kCardSheetHeight, 32, SDL_PIXELFORMAT_RGBA32));
  if (!sheet) return fail(std::string("cannot make the sheet: ") + SDL_GetError());
  const Uint32 white = SDL_MapRGBA(sheet->format, 255, 255, 255, 255);
  const Uint32 black = SDL_MapRGBA(sheet->format, 0, 0, 0, 255);
  const Uint32 grey = SDL_MapRGBA(sheet->format, 190, 190, 190, 255);
  SDL_FillRect(sheet.get(), nullptr, white);
  SDL_Color ink{20, 20, 20, 255};
  if (!DrawText(sheet.get(), title.get(), "Quimbaro · Códigos de caja", kCardSheetWidth / 2, 110, ink))
    return fail(std::string("cannot draw text: ") + TTF_GetError());

  for (const CardPlacement& card : CardSheetLayout()) {
    std::vector<uint8_t> modules;
    try {
      // Highest error correction: a card on the table gets creased and stained.
      modules = Service<IBarcodes>::Get().EncodeQR(card.code, card.side, card.side, 4, 8);
    } catch (const std::exception& e) {
      return fail(std::string("cannot encode ") + card.code + ": " + e.what());
    }
    auto* px = static_cast<Uint8*>(sheet->pixels);
    for (int y = 0; y < card.side; ++y) {
      auto* rowPx = reinterpret_cast<Uint32*>(px + size_t(card.y + y) * sheet->pitch) + card.x;
      for (int x = 0; x < card.side; ++x) rowPx[x] = modules[size_t(y) * card.side + x] ? white : black;
    }
    const int cx = card.x + card.side / 2;
    DrawText(sheet.get(), codeFont.get(), card.code, cx, card.y + card.side + 10, ink);
    DrawText(sheet.get(), small.get(), card.title, cx, card.y + card.side + 160, SDL_Color{90, 90, 90, 255});
    // A light cut line round each card.
    Frame(sheet.get(), SDL_Rect{card.x - 130, card.y - 50, card.side + 260, card.side + 290}, grey, 3);
  }
  if (IMG_SavePNG(sheet.get(), pngPath.c_str()) != 0)
    return fail(std::string("cannot write ") + pngPath + ": " + IMG_GetError());
  return true;
}
