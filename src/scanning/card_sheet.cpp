#include "scanning/card_sheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "catalogue/box_codes.h"
#include "engine/assets.h"
#include "engine/service.h"
#include "platform/barcode/barcode.h"
#include "toolkit/font_files.h"

namespace {
constexpr int kQrSide = 740;  // 6.3 cm: 2.2 mm modules, readable from 2 m
constexpr int kStrip = 116;   // the coloured band with the box's icon and name
constexpr int kPad = 24;      // white between the band and the code (which carries its own quiet zone)

const char* BoxOf(const std::string& prefix) {
  if (prefix == "QVSITU00") return "situacion";
  if (prefix == "QVSILA00") return "silaba";
  if (prefix == "QVCATE00") return "categoria";
  return "unatras";
}

struct Look {
  std::string title = "Quimbaro";
  SDL_Color colour{44, 62, 102, 255};
  std::string icon;
};

SDL_Color ParseColour(const std::string& hex, SDL_Color fallback) {
  if (hex.size() != 7 || hex[0] != '#') return fallback;
  try {
    unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
    return {Uint8(v >> 16), Uint8(v >> 8), Uint8(v), 255};
  } catch (const std::exception&) {
    return fallback;
  }
}

// The boxes' looks; a missing or broken file leaves the neutral default (the sheet still prints).
std::map<std::string, Look> LoadLooks() {
  std::map<std::string, Look> looks;
  std::ifstream in(Assets::Path("catalogue/boxes.json"));
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("boxes") || !j["boxes"].is_object()) return looks;
  for (auto& [key, v] : j["boxes"].items()) {
    if (!v.is_object()) continue;
    Look look;
    if (v.contains("title") && v["title"].is_string()) look.title = v["title"];
    if (v.contains("colour") && v["colour"].is_string()) look.colour = ParseColour(v["colour"], look.colour);
    if (v.contains("icon") && v["icon"].is_string()) look.icon = v["icon"];
    looks[key] = look;
  }
  return looks;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
struct FontDeleter {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// Draws text centred on cx with its top at y.
bool DrawText(SDL_Surface* sheet, TTF_Font* font, const std::string& text, int cx, int y, SDL_Color color) {
  SurfacePtr rendered(TTF_RenderUTF8_Blended(font, text.c_str(), color));
  if (!rendered) return false;
  SDL_Rect to{cx - rendered->w / 2, y, rendered->w, rendered->h};
  return SDL_BlitSurface(rendered.get(), nullptr, sheet, &to) == 0;
}

// A filled rectangle with round corners (radius r), in colour.
void RoundRect(SDL_Surface* s, SDL_Rect r, int radius, Uint32 colour) {
  for (int y = 0; y < r.h; ++y) {
    int inset = 0;
    int dy = y < radius ? radius - y : (y >= r.h - radius ? y - (r.h - radius - 1) : 0);
    if (dy > 0) inset = radius - int(std::sqrt(double(radius) * radius - double(dy) * dy));
    SDL_Rect line{r.x + inset, r.y + y, r.w - 2 * inset, 1};
    SDL_FillRect(s, &line, colour);
  }
}

// The box icon (white shapes on transparency) in white, fitted into a square at (x, y).
void DrawIcon(SDL_Surface* sheet, const std::string& icon, int x, int y, int side) {
  if (icon.empty()) return;
  SurfacePtr loaded(IMG_Load(Assets::Path("sprites/" + icon + ".png").string().c_str()));
  if (!loaded) return;  // no icon: the name alone still says which box
  SDL_SetSurfaceBlendMode(loaded.get(), SDL_BLENDMODE_BLEND);
  SDL_Rect to{x, y, side, side};
  SDL_BlitScaled(loaded.get(), nullptr, sheet, &to);
}
}  // namespace

std::vector<CardPlacement> CardSheetLayout() {
  std::vector<CardPlacement> out;
  const int header = 140;  // the sheet's title, under the top margin
  const int top = kCardSheetMargin + header;
  const int rowH = (kCardSheetHeight - kCardSheetMargin - top) / 3;
  const int colW = (kCardSheetWidth - 2 * kCardSheetMargin) / 2;
  const int cardW = colW - 40, cardH = rowH - 20;
  int i = 0;
  for (auto& row : BoxCodeTable()) {
    int col = i % 2, line = i / 2;
    int cx =
        i == 4 ? kCardSheetWidth / 2 : kCardSheetMargin + col * colW + colW / 2;  // the test code sits centred below
    int cardX = cx - cardW / 2, cardY = top + line * rowH;
    bool test = std::string(row.code) == "0123456789";
    // The test code reads as a challenge of the same box as QV87784MR3, so it wears that box's look.
    std::string box = BoxOf(row.prefix);
    out.push_back({row.code, test ? "Código de prueba" : "", box, cx - kQrSide / 2, cardY + kStrip + kPad, kQrSide,
                   cardX, cardY, cardW, cardH});
    ++i;
  }
  auto looks = LoadLooks();
  for (auto& card : out)
    if (card.title.empty()) card.title = looks.count(card.box) ? looks[card.box].title : std::string("Quimbaro");
  return out;
}

bool RenderCardSheet(SheetImage* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (TTF_Init() != 0) return fail(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  struct TtfGuard {
    ~TtfGuard() { TTF_Quit(); }
  } ttfGuard;
  const std::string& display = FontFile(FontFace::Display);
  const std::string& bold = FontFile(FontFace::BodyBold);
  FontPtr heading(TTF_OpenFont(display.c_str(), 96));
  FontPtr boxName(TTF_OpenFont(display.c_str(), 72));
  FontPtr codeFont(TTF_OpenFont(bold.c_str(), 80));
  if (!heading || !boxName || !codeFont)
    return fail("cannot open the fonts (" + display + ", " + bold + "): " + TTF_GetError());

  SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, kCardSheetWidth, kCardSheetHeight, 32, SDL_PIXELFORMAT_RGBA32));
  if (!sheet) return fail(std::string("cannot make the sheet: ") + SDL_GetError());
  const Uint32 white = SDL_MapRGBA(sheet->format, 255, 255, 255, 255);
  const Uint32 black = SDL_MapRGBA(sheet->format, 0, 0, 0, 255);
  SDL_FillRect(sheet.get(), nullptr, white);
  SDL_Color ink{20, 20, 20, 255};
  if (!DrawText(sheet.get(), heading.get(), "Quimbaro · Códigos de caja", kCardSheetWidth / 2, kCardSheetMargin, ink))
    return fail(std::string("cannot draw text: ") + TTF_GetError());

  auto looks = LoadLooks();
  for (const CardPlacement& card : CardSheetLayout()) {
    Look look = looks.count(card.box) ? looks[card.box] : Look{};
    const Uint32 colour = SDL_MapRGBA(sheet->format, look.colour.r, look.colour.g, look.colour.b, 255);
    // The card: a coloured border and band, white inside where the code needs its quiet zone.
    RoundRect(sheet.get(), {card.cardX, card.cardY, card.cardW, card.cardH}, 48, colour);
    RoundRect(sheet.get(), {card.cardX + 14, card.cardY + kStrip, card.cardW - 28, card.cardH - kStrip - 14}, 34,
              white);
    const int iconSide = 84;
    const int titleWidth = [&] {
      int w = 0;
      TTF_SizeUTF8(boxName.get(), card.title.c_str(), &w, nullptr);
      return w;
    }();
    const int groupX = card.cardX + (card.cardW - iconSide - 28 - titleWidth) / 2;
    DrawIcon(sheet.get(), look.icon, groupX, card.cardY + (kStrip - iconSide) / 2 + 4, iconSide);
    DrawText(sheet.get(), boxName.get(), card.title, groupX + iconSide + 28 + titleWidth / 2, card.cardY + 26,
             SDL_Color{255, 255, 255, 255});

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
    DrawText(sheet.get(), codeFont.get(), card.code, card.x + card.side / 2, card.y + card.side + 2, ink);
  }
  CopySheet(sheet.get(), out);
  return true;
}

bool PrintCardSheet(const std::string& pngPath, std::string* error) {
  SheetImage sheet;
  return RenderCardSheet(&sheet, error) && SaveSheetPng(sheet, pngPath, error);
}
