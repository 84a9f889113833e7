#pragma once
// The navigation panels that add nothing to the base: they mark a template as a panel of that
// kind. Kept together because each is a one-line declaration. (The main menu and final box
// panels show advertisements: they are in services/ads/. The countdown's, PanelReverseCount, takes
// its start value and lives with the countdown in play/.)
#include "ui/ui_panel_controller.h"

class PanelGift : public UIPanelController {};
class PanelInfo : public UIPanelController {};
class PanelJoining : public UIPanelController {};
class PanelPause : public UIPanelController {};
class PanelRank : public UIPanelController {};
class PanelSettings : public UIPanelController {};
class PanelTorneoMenu : public UIPanelController {};
class PanelFinalRanking : public UIPanelController {};

// Not a navigation panel: a plain component.
class PanelDialyReward : public Component {};
