/*
 * Forwards the main menu's banner requests to the AdvertisingManager instance. Without one,
 * showing or destroying the banner only logs a warning, so the menu keeps working in scenes that
 * lack the manager.
 */
#include "services/ads/panel_main_menu.h"

#include "engine/log.h"
#include "services/ads/advertising_manager.h"

namespace {
AdvertisingManager* Manager() {
  auto* m = AdvertisingManager::Instance();
  if (!m) Log::Warning("Main menu: no AdvertisingManager for the banner");
  return m;
}
}  // namespace

void PanelMainMenu::ShowBannerAd() {
  if (auto* m = Manager()) m->ShowBannerBottom();
}

void PanelMainMenu::DestroyBannerAd() {
  if (auto* m = Manager()) m->DestroyBanner();
}

void PanelMainMenu::Describe(TypeBuilder<PanelMainMenu>& t) {
  t.Op("ShowBannerAd", &PanelMainMenu::ShowBannerAd)
      .Op("DestroyBannerAd", &PanelMainMenu::DestroyBannerAd)
      .Op("HideBannerAd", &PanelMainMenu::HideBannerAd);
}
