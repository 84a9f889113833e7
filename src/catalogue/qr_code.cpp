/*
 * Reads a catalogue sheet into records. Load finds and reads the file, then Parse checks each row
 * completely before adding it. The first fault drops the whole sheet, so callers get either all
 * its rows or none.
 */
#include "catalogue/qr_code.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "platform/content/store_address.h"

namespace {
// The whole set of columns: a row must have each of these and no other.
const char* kColumns[] = {"id", "name", "description", "url", "typecode", "timer"};

std::string RowLabel(size_t index, const nlohmann::json& row) {
  // Rows are counted from 1 in messages; the id is added only when it can be read, as this also
  // runs on rows not yet checked.
  std::string label = "row " + std::to_string(index + 1);
  if (row.is_object() && row.contains("id") && row["id"].is_string())
    label += " (" + row["id"].get<std::string>() + ")";
  return label;
}
}  // namespace

std::string NormalizedTypecode(const std::string& typecode) {
  auto begin = std::find_if_not(typecode.begin(), typecode.end(), [](unsigned char c) { return std::isspace(c); });
  // The search from the back stops at the last non-space; base() is the position just after it.
  auto end =
      std::find_if_not(typecode.rbegin(), typecode.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  // For blank text begin is the end of the string and end is its start, so the test gives an empty
  // result instead of a reversed range.
  std::string out = begin < end ? std::string(begin, end) : std::string();
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::optional<QRCode> QRCode::Parse(const std::string& jsonText, const std::string& sourceName) {
  auto fail = [&](const std::string& why) {
    Log::Error("Catalogue sheet " + sourceName + ": " + Log::Escape(why));  // why quotes the sheet's keys
    return std::nullopt;
  };
  nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("not a sheet object");
  QRCode sheet;
  // The two names are optional: a missing or non-text one stays empty and is no fault.
  if (doc.contains("SheetName") && doc["SheetName"].is_string()) sheet.SheetName = doc["SheetName"];
  if (doc.contains("WorksheetName") && doc["WorksheetName"].is_string()) sheet.WorksheetName = doc["WorksheetName"];
  if (!doc.contains("dataArray") || doc["dataArray"].is_null()) return sheet;
  const auto& rows = doc["dataArray"];
  if (!rows.is_array()) return fail("dataArray is not a list");
  sheet.dataArray.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const std::string label = RowLabel(i, row);
    if (!row.is_object()) return fail(label + ": not a record");
    for (const char* column : kColumns)
      if (!row.contains(column)) return fail(label + ": missing column " + column);
    for (auto& [key, value] : row.items())
      if (std::find(std::begin(kColumns), std::end(kColumns), key) == std::end(kColumns))
        return fail(label + ": unknown column " + key);
    // Types are checked before the copies below, since a json value of the wrong type would throw
    // when converted.
    for (const char* column : {"id", "name", "description", "url", "typecode"})
      if (!row[column].is_string()) return fail(label + ": column " + column + " is not text");
    if (!row["timer"].is_number_integer()) return fail(label + ": column timer is not a whole number");
    QRCodeData d;
    d.id = row["id"];
    d.name = row["name"];
    d.description = row["description"];
    std::string relative = row["url"];
    d.typecode = row["typecode"];
    // Held in 64 bits until the range check, so that a huge number is refused rather than cut down
    // by the cast to 32 bits.
    int64_t timer = row["timer"];
    if (d.id.empty()) return fail(label + ": empty id");
    if (!IsStoreObjectName(relative)) return fail(label + ": url must be a store-relative object name");
    if (timer <= 0 || timer > 3600) return fail(label + ": timer out of range");
    d.url = ContentStoreUrl(relative);
    d.timer = int32_t(timer);
    sheet.dataArray.push_back(std::move(d));
  }
  return sheet;
}

std::optional<QRCode> QRCode::Load(const std::string& path) {
  std::filesystem::path p(path);
  std::error_code ec;
  // A relative path is tried against the working directory first and falls back to the assets
  // folder.
  if (p.is_relative() && !std::filesystem::exists(p, ec)) p = Assets::Path(path);
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    Log::Error("Catalogue sheet " + p.string() + ": cannot be read");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), p.string());
}
