#pragma once
// A printable A4 sheet (300 dpi) of the five box codes as QR codes, each with its code and box
// name below, large enough to scan from across the table (6.3 cm a side).
#include <string>
#include <vector>

struct CardPlacement {
  std::string code;
  std::string title;  // the box, in Spanish
  int x, y, side;     // the QR code's square on the sheet, in pixels
};

constexpr int kCardSheetWidth = 2480;
constexpr int kCardSheetHeight = 3508;

std::vector<CardPlacement> CardSheetLayout();
// Writes the sheet as a PNG; false with a reason in `error` when it cannot.
bool PrintCardSheet(const std::string& pngPath, std::string* error);
