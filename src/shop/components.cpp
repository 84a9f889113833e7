/*
 * Adds the shop's manager, panel, notification and widget types to the Registry, each under its
 * C++ type name.
 */
#include "shop/components.h"

#include "engine/registry.h"
#include "shop/in_game_notifications_manager.h"
#include "shop/panel_shop.h"
#include "shop/shop_manager.h"
#include "shop/ui_challenge_reward.h"
#include "shop/ui_confirm_purchase.h"
#include "shop/ui_dice_skin.h"
#include "shop/ui_purchase_credit.h"
#include "shop/ui_purchase_item.h"
#include "shop/ui_purchase_offer.h"
#include "shop/ui_purchase_skill.h"
#include "shop/ui_purchase_skin.h"

void RegisterShopComponents() {
  Registry::Add<ShopManager>("ShopManager");
  Registry::Add<UiPurchaseItem>("UiPurchaseItem");
  Registry::Add<UiPurchaseCredit>("UiPurchaseCredit");
  Registry::Add<UiPurchaseOffer>("UiPurchaseOffer");
  Registry::Add<UiPurchaseSkill>("UiPurchaseSkill");
  // ShopManager tells the speed, power and shield widgets apart with dynamic_cast when it moves
  // the widget pressed last to its next level, so each of the three has a registration of its own.
  Registry::Add<UiPurchaseSpeed>("UiPurchaseSpeed");
  Registry::Add<UiPurchasePower>("UiPurchasePower");
  Registry::Add<UiPurchaseShield>("UiPurchaseShield");
  Registry::Add<UiPurchaseSkin>("UiPurchaseSkin");
  Registry::Add<PanelShop>("PanelShop");
  Registry::Add<UiConfirmPurchase>("UiConfirmPurchase");
  Registry::Add<InGameNotificationsManager>("InGameNotificationsManager");
  Registry::Add<UiDiceSkin>("UiDiceSkin");
  Registry::Add<UiChallengeReward>("UiChallengeReward");
}
