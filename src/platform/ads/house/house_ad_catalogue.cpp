/*
 * Turns the JSON text of the house ads into a filled catalogue, or into no catalogue and a
 * one-line reason. Parse reads the pacing settings first, then the three lists, handing each row
 * to a small reader. Those readers report a bad value by throwing, and Parse catches it, so one
 * bad row discards the whole catalogue.
 */
#include "platform/ads/house/house_ad_catalogue.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// A missing key throws from at(), so a row must hold every text, and none may be empty.
std::string Text(const json& row, const char* key) {
  const json& v = row.at(key);
  if (!v.is_string() || v.get<std::string>().empty()) throw std::invalid_argument(std::string(key) + " must be a text");
  return v.get<std::string>();
}

HousePromotion Promotion(const json& row) {
  HousePromotion p;
  p.id = Text(row, "id");
  p.title = Text(row, "title");
  p.text = Text(row, "text");
  p.sprite = Text(row, "sprite");
  p.color = row.at("color").get<Color>();
  return p;
}

HouseClip Clip(const json& row) {
  HouseClip c;
  c.id = Text(row, "id");
  c.file = Text(row, "file");
  c.title = Text(row, "title");
  // rfind from position 0 tests the prefix only. Any ".." is refused, so "ads/../x.mp4" fails, and
  // so does "ads/a..b.mp4".
  if (c.file.rfind("ads/", 0) != 0 || c.file.find("..") != std::string::npos)
    throw std::invalid_argument("file must be a name under ads/");
  return c;
}

double Seconds(const json& j, const char* key, double fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  double v = it->get<double>();
  // Written as a negated range so that a NaN would fail too.
  if (!(v >= 0 && v <= 3600)) throw std::invalid_argument(std::string(key) + " must be 0 to 3600 seconds");
  return v;
}

int Count(const json& j, const char* key, int fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  // 5.0 is refused because JSON reads it as a float.
  if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000)
    throw std::invalid_argument(std::string(key) + " must be a whole number from 0 to 1000");
  return it->get<int>();
}

}  // namespace

std::optional<HouseAdCatalogue> HouseAdCatalogue::Parse(const std::string& jsonText, std::string* why) {
  // With exceptions off, malformed text gives a discarded value; this call sits outside the try.
  json j = json::parse(jsonText, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *why = "not a JSON object";
    return std::nullopt;
  }
  HouseAdCatalogue c;
  std::string where = "settings";
  try {
    // The struct's own default is the fallback for an absent key.
    c.interstitialCooldownSeconds = Seconds(j, "interstitialCooldownSeconds", c.interstitialCooldownSeconds);
    c.closeAfterSeconds = Seconds(j, "closeAfterSeconds", c.closeAfterSeconds);
    c.bannerRotateSeconds = Seconds(j, "bannerRotateSeconds", c.bannerRotateSeconds);
    c.rewardedCooldownSeconds = Seconds(j, "rewardedCooldownSeconds", c.rewardedCooldownSeconds);
    c.rewardedPerDay = Count(j, "rewardedPerDay", c.rewardedPerDay);
    auto list = [&](const char* name, auto& out, auto parse) {
      auto it = j.find(name);
      if (it == j.end()) return;
      if (!it->is_array()) throw std::invalid_argument("must be a list");
      for (size_t i = 0; i < it->size(); ++i) {
        where = std::string(name) + " row " + std::to_string(i + 1);
        // The row is noted before parsing, so a fault in the third banner reads "banners row 3:
        // ...".
        out.push_back(parse((*it)[i]));
      }
    };
    list("banners", c.banners, Promotion);
    list("interstitials", c.interstitials, Promotion);
    list("rewarded", c.rewarded, Clip);
  } catch (const std::exception& e) {
    *why = where + ": " + e.what();
    return std::nullopt;
  }
  return c;
}
