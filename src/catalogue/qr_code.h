#pragma once
// The catalogue sheet: the challenge records as data, one row per challenge. Stored as JSON in
// assets/catalogue/; rows hold store-relative video object names, made full URLs on load.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/qr_code_data.h"

class QRCode {
 public:
  std::string SheetName;
  std::string WorksheetName;
  std::vector<QRCodeData> dataArray;
  std::string source;  // the file it was loaded from, as named in scene data

  // Parses a sheet strictly: every row needs all six columns with their types, a non-empty id,
  // a relative url and a positive timer. On any fault returns none and logs one line naming the
  // row; a sheet without "dataArray" loads with no rows.
  static std::optional<QRCode> Parse(const std::string& jsonText, const std::string& sourceName);
  // Reads a sheet file: an absolute path, or one relative to the packaged assets folder.
  static std::optional<QRCode> Load(const std::string& path);
};
