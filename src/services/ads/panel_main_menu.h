#pragma once
// The main menu panel: shows and destroys the advertising banner (bound in the scene to the
// panel's moments). Hiding from here does nothing; the manager's HideBanner hides it.
#include "ui/ui_panel_controller.h"

class PanelMainMenu : public UIPanelController {
 public:
  void ShowBannerAd();
  void DestroyBannerAd();
  void HideBannerAd() {}

  static void Describe(TypeBuilder<PanelMainMenu>& t);
};
