#pragma once
// A printable A4 sheet (300 dpi) of the five box codes as QR codes: each card in its box's colour
// with the box's icon and name above the code and the code's text below, the QR large enough to
// scan from across the table (6.3 cm a side). Everything keeps a 12.7 mm margin from the paper's
// edges, inside what printers can reach. The look comes from assets/catalogue/boxes.json and the
// box icons of assets/sprites/.
#include <string>
#include <vector>

#include "scanning/sheet_image.h"

struct CardPlacement {
  std::string code;
  std::string title;               // the box, in Spanish
  std::string box;                 // the box's key in boxes.json ("situacion", ...)
  int x, y, side;                  // the QR code's square on the sheet, in pixels
  int cardX, cardY, cardW, cardH;  // the whole card, cut line included
};

constexpr int kCardSheetWidth = 2480;
constexpr int kCardSheetHeight = 3508;
constexpr int kCardSheetMargin = 150;  // 12.7 mm at 300 dpi

std::vector<CardPlacement> CardSheetLayout();
// Draws the sheet (the codes through the IBarcodes service); false with a reason in `error`.
bool RenderCardSheet(SheetImage* out, std::string* error);
// Writes the sheet as a PNG; false with a reason in `error` when it cannot.
bool PrintCardSheet(const std::string& pngPath, std::string* error);
