/*
 * Copies a drawn SDL surface into tightly packed RGBA rows and writes such rows out as a PNG.
 */
#include "scanning/sheet_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

void CopySheet(SDL_Surface* surface, SheetImage* out) {
  struct Deleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  std::unique_ptr<SDL_Surface, Deleter> rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
  // A failed conversion leaves an empty 0 by 0 sheet, the caller's only sign of it.
  out->width = rgba ? rgba->w : 0;
  out->height = rgba ? rgba->h : 0;
  out->rgba.assign(size_t(out->width) * out->height * 4, 0);
  if (!rgba) return;
  const auto* rows = static_cast<const std::uint8_t*>(rgba->pixels);
  // Row by row, because SDL may pad its rows: pitch is the row length in bytes, which can exceed
  // width * 4.
  for (int y = 0; y < out->height; ++y)
    std::memcpy(out->rgba.data() + size_t(y) * out->width * 4, rows + size_t(y) * rgba->pitch, size_t(out->width) * 4);
}

bool SaveSheetPng(const SheetImage& sheet, const std::string& pngPath, std::string* error) {
  // The surface borrows the sheet's pixels, so freeing it leaves them alone and the sheet must
  // outlive it.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(sheet.rgba.data()), sheet.width,
                                                      sheet.height, 32, sheet.width * 4, SDL_PIXELFORMAT_RGBA32);
  const bool ok = s && IMG_SavePNG(s, pngPath.c_str()) == 0;
  if (!ok && error) *error = "cannot write " + pngPath + ": " + IMG_GetError();
  if (s) SDL_FreeSurface(s);
  return ok;
}
