#pragma once
// A printable A4 sheet (300 dpi) of the board pictures the AR scanner recognises, each 9.6 cm wide
// with its challenge's name and id below it, cut out and laid on the board.
#include <string>
#include <vector>

#include "scanning/sheet_image.h"

struct BoardPlacement {
  std::string id;     // the picture's name in the reference library: a challenge id
  std::string title;  // the challenge's name, from the catalogue
  std::string picture;
  int x, y, width, height;  // the picture on the sheet, in pixels
};

constexpr int kBoardSheetWidth = 2480;
constexpr int kBoardSheetHeight = 3508;

// From the packaged reference library (boards/library.json) and catalogue; false with a reason in
// `error` when either cannot be read.
bool BoardSheetLayout(std::vector<BoardPlacement>* out, std::string* error);
// Draws the sheet; false with a reason in `error` when it cannot.
bool RenderBoardSheet(SheetImage* out, std::string* error);
// Writes the sheet as a PNG; false with a reason in `error` when it cannot.
bool PrintBoardSheet(const std::string& pngPath, std::string* error);
