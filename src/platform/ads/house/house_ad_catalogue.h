#pragma once
// The house ads of the game itself: promotions of the other boxes, the shop and the printable card
// sheet, read from a packaged file (assets/ads/house_ads.json), and the rules that pace them.
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

struct HousePromotion {
  std::string id;
  std::string title;
  std::string text;
  std::string sprite;  // a packaged sprite's name
  Color color;         // the card's colour
};

struct HouseClip {
  std::string id;
  std::string file;  // under the packaged videos folder: "ads/NAME.mp4"
  std::string title;
};

struct HouseAdCatalogue {
  double interstitialCooldownSeconds = 90;  // an interstitial is ready this long after any full-screen ad closed
  double rewardedCooldownSeconds = 240;     // a rewarded ad is ready again this long after one was watched
  int rewardedPerDay = 5;                   // rewarded ads watched to the end a day, at most
  double closeAfterSeconds = 5;             // an interstitial can be closed after this long
  double bannerRotateSeconds = 20;          // the banner shows the next promotion after this long
  std::vector<HousePromotion> banners;
  std::vector<HousePromotion> interstitials;
  std::vector<HouseClip> rewarded;

  // Parses strictly; on a fault returns nothing with the reason (naming the list and row) in why.
  static std::optional<HouseAdCatalogue> Parse(const std::string& jsonText, std::string* why);
};
