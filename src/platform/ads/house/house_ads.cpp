/*
 * Shows the game's own banners, interstitials and rewarded clips by recording requests first and
 * acting on them later. The Show, Hide and Destroy calls only set wishes and flags; Poll then
 * makes, changes or removes the views, so it has to run regularly for anything to appear.
 * SecondsUntilDue applies the same conditions as Poll without changing anything, so the two must
 * be kept in step. Both full-screen kinds share one view and one showing state, hence one at a
 * time, and closing goes through CloseView.
 */
#include "platform/ads/house/house_ads.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/translation.h"
#include "platform/savegame/save_game_store.h"
#include "platform/video/video_player.h"
#include "toolkit/click_area.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"

namespace {

// A missing child and a missing component both give null, so callers can skip parts a prefab
// lacks.
template <class T>
T* Find(Object& view, const char* path) {
  Object* o = view.FindChild(path);
  return o ? o->GetComponent<T>() : nullptr;
}

void SetText(Object& view, const char* path, const std::string& text) {
  if (auto* label = Find<Label>(view, path)) label->SetText(text);
}

std::string SystemToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace

HouseAds::HouseAds(IVideoPlayers& video, HouseAdsOptions options) : video_(video), options_(std::move(options)) {
  if (!options_.today) options_.today = SystemToday;
  std::ifstream in(options_.catalogue);
  std::stringstream text;
  text << in.rdbuf();
  std::string why = "cannot be read";
  // An unopened file skips parsing and keeps the reason set above; a failed parse can replace it
  // with its own.
  auto parsed = in ? HouseAdCatalogue::Parse(text.str(), &why) : std::nullopt;
  if (parsed) {
    catalogue_ = std::move(*parsed);
  } else {
    Log::Error("House ads: " + options_.catalogue.string() + ": " + why + "; no ads will show");
  }
  EventSources::Add(this);
}

HouseAds::~HouseAds() {
  EventSources::Remove(this);
  player_.reset();
}

double HouseAds::Now() const { return Engine::CurrentTime().RealTime(); }

// The index only grows and is wrapped on use: with two clips, index 3 picks entry 1. The empty
// check keeps the modulo from dividing by zero.
std::filesystem::path HouseAds::ClipPath() const {
  if (catalogue_.rewarded.empty()) return {};
  return options_.videoFolder / catalogue_.rewarded[clipIndex_ % catalogue_.rewarded.size()].file;
}

void HouseAds::SetConsent(AdConsent consent) {
  consent_ = consent;
  Log::Info(std::string("House ads: consent ") +
            (consent == AdConsent::Granted  ? "granted"
             : consent == AdConsent::Denied ? "denied"
                                            : "not given") +
            " (house ads use no personal data)");
}

Object* HouseAds::Spawn(const char* prefab) {
  Engine* engine = Engine::Current();
  if (!engine) return nullptr;
  auto roots =
      engine->Spawn({{"objects", nlohmann::json::array({{{"prefab", prefab}}})}}, std::string("house ad ") + prefab);
  if (roots.empty()) return nullptr;
  roots.front()->KeepAcrossScenes();
  return roots.front();
}

void HouseAds::ShowPromotion(Object& view, const HousePromotion& promo) {
  SetText(view, "Card/Title", promo.title);
  SetText(view, "Card/Text", promo.text);
  if (auto* picture = Find<Sprite>(view, "Card/Picture")) picture->spriteName = promo.sprite;
  if (auto* card = Find<Sprite>(view, "Card")) card->color = promo.color;
}

void HouseAds::ShowBanner(BannerPosition position) {
  if (position != BannerPosition::Bottom) Log::Warning("House ads: the banner shows at the bottom only");
  bannerWish_ = BannerWish::Shown;
}

// Hiding keeps the view and its promotion for the next ShowBanner. The rotation clock runs on
// meanwhile, so a banner hidden for longer than its period changes promotion in the poll that
// shows it again.
void HouseAds::HideBanner() {
  if (bannerWish_ == BannerWish::Shown) bannerWish_ = BannerWish::Hidden;
}

void HouseAds::DestroyBanner() {
  bannerWish_ = BannerWish::None;
  bannerDestroyWanted_ = true;
}

// The destroy request is a flag apart from the wish, so DestroyBanner followed by ShowBanner
// before one poll still removes the old view and makes a new one with the next promotion.
void HouseAds::ApplyBanner() {
  if (bannerDestroyWanted_) {
    bannerDestroyWanted_ = false;
    if (banner_) {
      Object::Destroy(banner_);
      banner_ = nullptr;
      ++bannerIndex_;  // a new banner starts with the next promotion
    }
  }
  if (bannerWish_ == BannerWish::None || catalogue_.banners.empty()) return;
  if (!banner_ && bannerWish_ == BannerWish::Shown) {
    banner_ = Spawn("ads_banner");
    if (!banner_) return;
    bannerShownAt_ = Now();
    ShowPromotion(*banner_, catalogue_.banners[bannerIndex_ % catalogue_.banners.size()]);
  }
  if (banner_) banner_->SetActive(bannerWish_ == BannerWish::Shown);
}

// Mirrors the decisions of ApplyBanner. A banner that could not be spawned stays out of date, so
// each later poll tries again.
bool HouseAds::BannerOutOfDate() const {
  if (bannerDestroyWanted_) return true;
  if (bannerWish_ == BannerWish::None || catalogue_.banners.empty()) return false;
  if (!banner_) return bannerWish_ == BannerWish::Shown;
  return banner_->activeSelf() != (bannerWish_ == BannerWish::Shown);
}

std::optional<double> HouseAds::SecondsUntilDue() const {
  if (!Engine::Current()) return std::nullopt;
  if (openPending_ || BannerOutOfDate() || (showing_ != Showing::None && !fullScreen_)) return 0.0;
  const double now = Now();
  std::optional<double> due;
  // Keeps the soonest time and turns an overdue one into zero: a rotation due in 12 s and a
  // countdown step in 0.7 s give 0.7.
  auto at = [&due](double seconds) {
    seconds = std::max(0.0, seconds);
    if (!due || seconds < *due) due = seconds;
  };
  if (banner_ && banner_->activeSelf() && catalogue_.bannerRotateSeconds > 0 && catalogue_.banners.size() > 1)
    at(bannerShownAt_ + catalogue_.bannerRotateSeconds - now);
  if (showing_ == Showing::Interstitial) {
    const Object* close = fullScreen_->FindChild("Close");
    const double left = catalogue_.closeAfterSeconds - (now - shownAt_);
    if (left <= 0) {
      if (close && !close->activeSelf()) at(0);
    } else {
      // The countdown shows whole seconds: it changes when the time left reaches the next one down.
      const double toNext = left - std::floor(left);
      // With 3.7 s left the label reads 4 and changes in 0.7 s; with exactly 3 s left the fraction
      // is zero, and the next change is a full second away.
      at(toNext > 1e-9 ? toNext : 1.0);
    }
  }
  return due;
}

bool HouseAds::IsInterstitialReady() const {
  if (catalogue_.interstitials.empty() || showing_ != Showing::None || !Engine::Current()) return false;
  // A negative time means no full-screen ad has closed yet, so there is nothing to wait for.
  // Rewarded ads set this time too, so they also hold back an interstitial.
  return fullScreenClosedAt_ < 0 || Now() - fullScreenClosedAt_ >= catalogue_.interstitialCooldownSeconds;
}

// Const for the ready check, yet it updates the mutable day record. The store is read once, even
// if that load fails. A count of 3 stored for "2025-03-14" becomes 0 when today is "2025-03-15".
int HouseAds::RewardedToday() const {
  const std::string today = options_.today();
  if (!dayLoaded_ && options_.store) {
    dayLoaded_ = true;
    if (auto stored = options_.store->Load<nlohmann::json>(kDayRecordId); stored && stored->is_object()) {
      auto day = stored->find("day");
      auto count = stored->find("rewarded");
      if (day != stored->end() && day->is_string() && count != stored->end() && count->is_number_integer()) {
        rewardedDay_ = day->get<std::string>();
        // A negative stored count would allow more ads than the daily limit.
        rewardedCount_ = std::max(0, count->get<int>());
      }
    }
  }
  if (rewardedDay_ != today) {
    rewardedDay_ = today;
    rewardedCount_ = 0;
  }
  return rewardedCount_;
}

void HouseAds::CountRewarded() {
  // Called for its effect: it loads the record and moves to the new day, so a clip that ends after
  // midnight counts for the day it ended.
  RewardedToday();
  ++rewardedCount_;
  if (options_.store &&
      !options_.store->Save(kDayRecordId, nlohmann::json{{"day", rewardedDay_}, {"rewarded", rewardedCount_}}))
    Log::Warning("House ads: the day's rewarded count could not be stored; it holds for this run");
}

void HouseAds::ShowInterstitial() {
  if (!IsInterstitialReady()) return;
  // Set at once, before any view exists, so a second request in the same frame finds an ad showing
  // and is refused.
  showing_ = Showing::Interstitial;
  openPending_ = true;
}

void HouseAds::OpenFullScreen() {
  openPending_ = false;
  fullScreen_ = Spawn(showing_ == Showing::Interstitial ? "ads_interstitial" : "ads_rewarded");
  if (!fullScreen_) return;  // the next poll ends the ad
  shownAt_ = Now();
  if (auto* close = Find<ClickArea>(*fullScreen_, "Close")) close->listener = [this] { CloseFullScreen(); };
  if (showing_ == Showing::Rewarded) {
    SetText(*fullScreen_, "Title", catalogue_.rewarded[clipIndex_ % catalogue_.rewarded.size()].title);
    SetText(*fullScreen_, "Countdown", "Recompensa en unos segundos");
    shownSerial_ = 0;
    // A position left from the previous clip could make an early error in this one count as
    // watched.
    seenPosition_ = seenDuration_ = 0;
    clipEnded_ = false;
    player_ = video_.Create();
    // The callbacks only set flags for Poll to act on; ending the ad here would destroy the player
    // inside its own callback.
    player_->onEndReached = [this] { clipEnded_ = true; };
    player_->onError = [this](const std::string& message) {
      // Without a sound device the player may report its end as an error: a clip last seen at its
      // final picture was watched to the end all the same.
      if (seenDuration_ > 0 && seenPosition_ >= seenDuration_ - 0.5) {
        clipEnded_ = true;
        return;
      }
      Log::Warning("House ads: the rewarded clip cannot play: " + message);
      clipFailed_ = true;
    };
    player_->SetSource("file://" + ClipPath().string());
    player_->Play();
    return;
  }
  ShowPromotion(*fullScreen_, catalogue_.interstitials[interstitialIndex_++ % catalogue_.interstitials.size()]);
  // Poll shows the control once the closing delay has passed; its listener is already attached.
  if (Object* close = fullScreen_->FindChild("Close")) close->SetActive(false);
}

bool HouseAds::IsRewardedReady() const {
  if (catalogue_.rewarded.empty() || clipFailed_ || showing_ != Showing::None || !Engine::Current()) return false;
  const double now = Now();
  // Only a watched clip starts this cool-down; after a skipped one the next can be ready at once.
  if (rewardedWatchedAt_ >= 0 && now - rewardedWatchedAt_ < catalogue_.rewardedCooldownSeconds) return false;
  if (RewardedToday() >= catalogue_.rewardedPerDay) return false;
  std::error_code ec;
  // The error code overload reports a file system error as not ready instead of throwing.
  return std::filesystem::is_regular_file(ClipPath(), ec);
}

void HouseAds::ShowRewarded() {
  if (!IsRewardedReady()) return;
  showing_ = Showing::Rewarded;
  openPending_ = true;
}

void HouseAds::CloseFullScreen() {
  if (showing_ == Showing::Rewarded) {
    EndRewarded(false);
  } else if (showing_ == Showing::Interstitial) {
    fullScreenClosedAt_ = Now();
    CloseView();
  }
}

// The view is closed and the times and count are updated before the event goes out, so a handler
// sees the finished state and may request another ad. The clip index advances after a skip too.
void HouseAds::EndRewarded(bool completed) {
  CloseView();
  ++clipIndex_;
  fullScreenClosedAt_ = Now();
  if (completed) {
    rewardedWatchedAt_ = fullScreenClosedAt_;
    CountRewarded();
  }
  AdInfo info{kNetwork, "rewarded"};
  if (completed)
    OnRewardedCompleted.Invoke(info);
  else
    OnRewardedSkipped.Invoke(info);
}

void HouseAds::CloseView() {
  showing_ = Showing::None;
  // An ad closed before its view was made must not open in the next poll.
  openPending_ = false;
  if (player_) {
    player_->Stop();
    player_.reset();
  }
  if (fullScreen_) Object::Destroy(fullScreen_);
  fullScreen_ = nullptr;
}

void HouseAds::Poll() {
  if (!Engine::Current()) return;
  ApplyBanner();
  // Opening comes before the missing-view check below, so an ad whose view cannot be spawned ends
  // in this same poll.
  if (openPending_) OpenFullScreen();
  double now = Now();
  if (banner_ && banner_->activeSelf() && catalogue_.bannerRotateSeconds > 0 &&
      now - bannerShownAt_ >= catalogue_.bannerRotateSeconds && catalogue_.banners.size() > 1) {
    bannerShownAt_ = now;
    // The increment comes before the modulo: with three banners, index 2 becomes 3 and shows entry
    // 0.
    ShowPromotion(*banner_, catalogue_.banners[++bannerIndex_ % catalogue_.banners.size()]);
  }
  if (showing_ != Showing::None && !fullScreen_) {
    // The view went with something else (a scene that destroyed it): the ad is over, unwatched.
    if (showing_ == Showing::Rewarded) {
      EndRewarded(false);
    } else {
      fullScreenClosedAt_ = now;
      CloseView();
    }
    return;
  }
  if (showing_ == Showing::Interstitial) {
    double left = catalogue_.closeAfterSeconds - (now - shownAt_);
    if (left > 0) {
      SetText(*fullScreen_, "Countdown", Phrase("Puedes cerrar en %d s", {static_cast<int>(std::ceil(left))}));
    } else if (Object* close = fullScreen_->FindChild("Close"); close && !close->activeSelf()) {
      close->SetActive(true);
      SetText(*fullScreen_, "Countdown", "");
    }
  } else if (showing_ == Showing::Rewarded) {
    if (clipFailed_) {
      EndRewarded(false);
      // EndRewarded has released the player and the view, which the code below uses.
      return;
    }
    if (clipEnded_) {
      EndRewarded(true);
      return;
    }
    const VideoFrame& frame = player_->Frame();
    // Pixels are copied to the image only for a new picture, and not before the first one has a
    // size.
    if (frame.serial != shownSerial_ && frame.width > 0) {
      shownSerial_ = frame.serial;
      if (auto* image = Find<Image>(*fullScreen_, "Video"))
        image->SetPixels(frame.width, frame.height, frame.pixels.data());
    }
    double duration = player_->DurationSeconds();
    // Until the length is known the opening text stays. The values kept here are what the error
    // callback compares, and 7.6 s left shows as 8.
    if (duration > 0) {
      seenDuration_ = duration;
      seenPosition_ = player_->PositionSeconds();
      int left = static_cast<int>(std::ceil(std::max(0.0, duration - seenPosition_)));
      SetText(*fullScreen_, "Countdown", Phrase("Recompensa en %d s", {left}));
    }
  }
}
