#pragma once
// The printable sheets as one A4 PDF, a sheet a page, each at its true size (300 dpi), so that
// printing at 100 % gives the cards and pictures their measured sizes.
#include <filesystem>
#include <string>
#include <vector>

#include "scanning/sheet_image.h"

// A4 in PDF points (1/72 in).
constexpr double kA4WidthPoints = 595.2756;
constexpr double kA4HeightPoints = 841.8898;

// Writes `pages` into `pdf` (beside it first, then renamed, so a reader never sees half a file);
// false with a reason in `error` when it cannot.
bool WriteSheetsPdf(const std::vector<SheetImage>& pages, const std::filesystem::path& pdf, const std::string& title,
                    std::string* error);
// The card sheet and the board sheet, in that order, into `pdf`.
bool WriteCardsAndBoardsPdf(const std::filesystem::path& pdf, std::string* error);
