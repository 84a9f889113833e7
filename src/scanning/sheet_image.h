#pragma once
// A printable sheet as drawn: A4 at 300 dpi, RGBA pixels, rows top to bottom.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

struct SheetImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4
};

constexpr int kSheetDpi = 300;

// The pixels of a drawn surface, as RGBA.
void CopySheet(SDL_Surface* surface, SheetImage* out);
// False with a reason in `error` when the PNG cannot be written.
bool SaveSheetPng(const SheetImage& sheet, const std::string& pngPath, std::string* error);
