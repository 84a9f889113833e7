/*
 * Places the reference library's pictures in a two-column grid and paints them with SDL on a white
 * sheet. BoardSheetLayout only computes positions and titles; RenderBoardSheet draws from them and
 * passes the pixels on through CopySheet, and PrintBoardSheet adds the PNG save. Failures travel
 * up as false, and the owning pointers free surfaces and fonts on early returns too.
 */
#include "scanning/board_sheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <memory>

#include "catalogue/qr_code.h"
#include "engine/assets.h"
#include "platform/ar/image_tracking.h"

namespace {
// Fixed system paths, not packaged assets: if either font is missing there, RenderBoardSheet fails
// before it draws anything.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
struct FontDeleter {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// Centres the text on cx with its top at y: a text 300 pixels wide at cx 1240 starts at 1090.
bool DrawText(SDL_Surface* sheet, TTF_Font* font, const std::string& text, int cx, int y, SDL_Color color) {
  SurfacePtr rendered(TTF_RenderUTF8_Blended(font, text.c_str(), color));
  if (!rendered) return false;
  SDL_Rect to{cx - rendered->w / 2, y, rendered->w, rendered->h};
  return SDL_BlitSurface(rendered.get(), nullptr, sheet, &to) == 0;
}
}  // namespace

bool BoardSheetLayout(std::vector<BoardPlacement>* out, std::string* error) {
  ReferenceImageLibrary library;
  if (!LoadReferenceImageLibrary(Assets::Path("boards/library.json").string(), &library, error)) return false;
  auto catalogue = QRCode::Load("catalogue/challenges.json");
  if (!catalogue) {
    if (error) *error = "cannot read the catalogue " + Assets::Path("catalogue/challenges.json").string();
    return false;
  }
  // Two columns; the pictures keep their 4:3 shape at 9.6 cm, with room for the titles below.
  const int width = 1140, height = 855, top = 330, cellW = kBoardSheetWidth / 2, cellH = 1230;
  // Cleared only once both files have loaded, so a failure leaves the caller's list as it was.
  out->clear();
  for (size_t i = 0; i < library.images.size(); ++i) {
    const ReferenceImage& image = library.images[i];
    // The library name stays as the title when no catalogue row has that id; if several rows share
    // the id, the last one wins.
    std::string title = image.name;
    for (const QRCodeData& row : catalogue->dataArray)
      if (row.id == image.name) title = row.name;
    const int col = int(i % 2), line = int(i / 2);
    out->push_back(
        {image.name, title, image.path, col * cellW + (cellW - width) / 2, top + line * cellH, width, height});
  }
  return true;
}

bool RenderBoardSheet(SheetImage* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::vector<BoardPlacement> layout;
  if (!BoardSheetLayout(&layout, error)) return false;
  if (TTF_Init() != 0) return fail(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  // Declared before the fonts so that it is destroyed after them: fonts must be closed before
  // TTF_Quit runs.
  struct TtfGuard {
    ~TtfGuard() { TTF_Quit(); }
  } ttfGuard;
  FontPtr heading(TTF_OpenFont(kBoldFont, 90));
  FontPtr titleFont(TTF_OpenFont(kBoldFont, 64));
  FontPtr small(TTF_OpenFont(kFont, 48));
  if (!heading || !titleFont || !small) return fail(std::string("cannot open the DejaVu fonts: ") + TTF_GetError());

  SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, kBoardSheetWidth, kBoardSheetHeight, 32, SDL_PIXELFORMAT_RGBA32));
  if (!sheet) return fail(std::string("cannot make the sheet: ") + SDL_GetError());
  SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 255, 255, 255, 255));
  const Uint32 grey = SDL_MapRGBA(sheet->format, 190, 190, 190, 255);
  const SDL_Color ink{20, 20, 20, 255};
  if (!DrawText(sheet.get(), heading.get(), "Quimbaro · Imágenes del tablero", kBoardSheetWidth / 2, 110, ink))
    return fail(std::string("cannot draw text: ") + TTF_GetError());

  // The last picture is in the lowest row, so its bottom edge places the instruction: four
  // pictures give 1560 + 855 + 330 = 2745. The cut line ends 200 pixels below the picture, which
  // leaves 130 clear.
  const int below = layout.empty() ? 330 : layout.back().y + layout.back().height + 330;
  DrawText(sheet.get(), small.get(), "Recorta cada imagen y pégala en su casilla del tablero.", kBoardSheetWidth / 2,
           below, SDL_Color{90, 90, 90, 255});
  for (const BoardPlacement& board : layout) {
    SurfacePtr loaded(IMG_Load(board.picture.c_str()));
    if (!loaded) return fail("cannot read " + board.picture + ": " + IMG_GetError());
    // The linear stretch needs both surfaces in the same 32-bit format, whatever the picture file
    // holds. It fills the whole rectangle, so a picture that is not 4:3 comes out distorted.
    SurfacePtr picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    SDL_Rect to{board.x, board.y, board.width, board.height};
    if (!picture || SDL_SoftStretchLinear(picture.get(), nullptr, sheet.get(), &to) != 0)
      return fail("cannot place " + board.picture + ": " + SDL_GetError());
    const int cx = board.x + board.width / 2;
    DrawText(sheet.get(), titleFont.get(), board.title, cx, board.y + board.height + 20, ink);
    DrawText(sheet.get(), small.get(), board.id, cx, board.y + board.height + 105, SDL_Color{90, 90, 90, 255});
    // A light cut line round each picture and its titles, clear of the picture so that cutting
    // never trims it.
    const SDL_Rect cut{board.x - 40, board.y - 40, board.width + 80, board.height + 240};
    // Four strips, 3 pixels thick, lie inside the cut rectangle. That rectangle is 1220 by 1095 in
    // a cell of 1240 by 1230, so neighbouring frames do not touch.
    SDL_Rect edges[] = {{cut.x, cut.y, cut.w, 3},
                        {cut.x, cut.y + cut.h - 3, cut.w, 3},
                        {cut.x, cut.y, 3, cut.h},
                        {cut.x + cut.w - 3, cut.y, 3, cut.h}};
    for (auto& e : edges) SDL_FillRect(sheet.get(), &e, grey);
  }
  // `out` is first written here, so a failed render leaves it unchanged.
  CopySheet(sheet.get(), out);
  return true;
}

// The save runs only after a successful render, so a failed one writes no file.
bool PrintBoardSheet(const std::string& pngPath, std::string* error) {
  SheetImage sheet;
  return RenderBoardSheet(&sheet, error) && SaveSheetPng(sheet, pngPath, error);
}
