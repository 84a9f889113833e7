/*
 * Carries the player's consent and the scenes' requests to the advertising service. OnCreated
 * loads the stored answer into consentAnswer_, which has three states (none, yes, no), and the
 * service is told of it only when there is one; AnswerConsent replaces it later. Advertisements
 * are shown after a readiness check. The subscriptions made here just log the outcome of a
 * rewarded one: the paying is done by PanelFinalBox, which draws from the rewards list held here.
 */
#include "services/ads/advertising_manager.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/service.h"
#include "platform/savegame/save_game_store.h"
#include "profile/data_credits.h"

namespace {

IAds& Ads() { return Service<IAds>::Get(); }

// Rows with a credit reward are credit items; any other row is a plain store item (granted nothing).
StoreItemList ParseRewards(const nlohmann::json& rows) {
  // Bad data throws before the property setter assigns, so the manager keeps the list it had.
  if (!rows.is_array()) throw std::invalid_argument("rewards must be a list of store items");
  StoreItemList out;
  for (const auto& row : rows) {
    if (!row.is_object()) throw std::invalid_argument("a reward must be a store item");
    // The presence of the key decides the type: a row with "reward": 2 becomes a DataCredits,
    // which PanelFinalBox can pay, while a row without it becomes a plain item that fails the cast
    // there.
    if (row.contains("reward"))
      out.push_back(std::make_shared<DataCredits>(row.get<DataCredits>()));
    else
      out.push_back(std::make_shared<DataStoreItem>(row.get<DataStoreItem>()));
  }
  return out;
}

}  // namespace

void AdvertisingManager::OnCreated() {
  // The answer the player gave on an earlier start; none, and the service is told nothing, until asked.
  if (auto stored = Service<ISaveGameStore>::Get().Load<nlohmann::json>(kConsentId)) {
    auto it = stored->find("granted");
    // A record that lacks "granted", or has something other than a boolean in it, such as "yes",
    // counts as no answer at all.
    if (it != stored->end() && it->is_boolean()) consentAnswer_ = it->get<bool>();
  }
  // The answer is in records that cannot be read: not asked again as of a new player, and the
  // ads are not personalised for this run.
  if (!consentAnswer_ && Service<ISaveGameStore>::Get().health() == ISaveGameStore::Health::Unreadable)
    consentAnswer_ = false;
  // Covers the stored answer and the fallback for unreadable records alike. That fallback lives in
  // memory only: nothing is saved over the records.
  if (consentAnswer_) Ads().SetConsent(*consentAnswer_ ? AdConsent::Granted : AdConsent::Denied);
  Ads().Consent();
  object().KeepAcrossScenes();
}

void AdvertisingManager::OnEnabled() {
  completed_ = Ads().OnRewardedCompleted.Subscribe(
      [](const AdInfo&) { Log::Info("Rewarded ad has completed. The user should be rewarded now."); });
  skipped_ = Ads().OnRewardedSkipped.Subscribe(
      [](const AdInfo&) { Log::Info("Rewarded ad was skipped. The user should NOT be rewarded."); });
}

void AdvertisingManager::OnDisabled() {
  completed_.Reset();
  skipped_.Reset();
}

void AdvertisingManager::AnswerConsent(bool granted) {
  // Set before saving, so a failed save still leaves the answer in force for this run.
  consentAnswer_ = granted;
  if (!Service<ISaveGameStore>::Get().Save(kConsentId, nlohmann::json{{"granted", granted}}))
    Log::Warning("Advertising: the consent answer could not be stored; it holds for this run");
  Ads().SetConsent(granted ? AdConsent::Granted : AdConsent::Denied);
  // Raised last: a listener that reads ConsentAnswer gets the new value, and the service has
  // already been told.
  OnConsentChanged.Raise();
}

void AdvertisingManager::ShowBannerBottom() { Ads().ShowBanner(BannerPosition::Bottom); }
void AdvertisingManager::HideBanner() { Ads().HideBanner(); }
void AdvertisingManager::DestroyBanner() { Ads().DestroyBanner(); }

void AdvertisingManager::ShowInterstitialAdAvailable() {
  // Holds the readiness found at the latest request; it is not refreshed between requests.
  isinterstitialReady = Ads().IsInterstitialReady();
  if (isinterstitialReady) Ads().ShowInterstitial();
}

void AdvertisingManager::ShowRewardAdAvailable() {
  // Does nothing when none is ready and does not tell the caller. PanelFinalBox checks readiness
  // itself beforehand so that it can inform the player.
  if (Ads().IsRewardedReady()) Ads().ShowRewarded();
}

void AdvertisingManager::Describe(TypeBuilder<AdvertisingManager>& t) {
  t.Needs<IAds>()
      .Needs<ISaveGameStore>()
      .Property(
          "rewards", [](const AdvertisingManager& m) { return ItemsJson(m.rewards); },
          [](AdvertisingManager& m, const nlohmann::json& rows) { m.rewards = ParseRewards(rows); })
      .Field("isinterstitialReady", &AdvertisingManager::isinterstitialReady)
      .Property("consent",
                [](const AdvertisingManager& m) {
                  // Reads "denied" both for a refusal and for the fallback after unreadable
                  // records.
                  return std::string(!m.consentAnswer_ ? "unanswered" : *m.consentAnswer_ ? "granted" : "denied");
                })
      .Hook("OnConsentChanged", &AdvertisingManager::OnConsentChanged)
      .Op("ShowBannerBottom", &AdvertisingManager::ShowBannerBottom)
      .Op("HideBanner", &AdvertisingManager::HideBanner)
      .Op("DestroyBanner", &AdvertisingManager::DestroyBanner)
      .Op("ShowInterstitialAdAvailable", &AdvertisingManager::ShowInterstitialAdAvailable)
      .Op("ShowRewardAdAvailable", &AdvertisingManager::ShowRewardAdAvailable)
      .Op("AnswerConsent", &AdvertisingManager::AnswerConsent);
}
