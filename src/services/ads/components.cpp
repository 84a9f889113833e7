// Registers the advertising components' types.
#include "engine/registry.h"
#include "services/ads/advertising_manager.h"
#include "services/ads/panel_final_box.h"
#include "services/ads/panel_main_menu.h"
#include "services/ads/ui_consent_dialog.h"

// The registered names are separate strings, so renaming a class does not change the name it is
// registered under.
void RegisterAdsComponents() {
  Registry::Add<AdvertisingManager>("AdvertisingManager");
  Registry::Add<PanelMainMenu>("PanelMainMenu");
  Registry::Add<PanelFinalBox>("PanelFinalBox");
  Registry::Add<UiConsentDialog>("UiConsentDialog");
}
