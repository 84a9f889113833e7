/*
 * Shows a shop message by playing the tween player on its object forward; Describe names the
 * fields that hold the messages.
 */
#include "shop/in_game_notifications_manager.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "toolkit/tween_player.h"

void InGameNotificationsManager::Play(Object* message) {
  // A null message is passed over without a log line, whereas one that exists but has no tween
  // player is logged with its path.
  if (!message) return;
  auto* player = message->GetComponent<TweenPlayer>();
  if (!player) {
    Log::Warning("Message without animation: " + message->Path());
    return;
  }
  player->PlayForward();
}

void InGameNotificationsManager::Describe(TypeBuilder<InGameNotificationsManager>& t) {
  t.Field("MessageInsufficentRank", &InGameNotificationsManager::MessageInsufficentRank)
      .Field("MessageInsufficentCredits", &InGameNotificationsManager::MessageInsufficentCredits)
      .Field("MessageMissionComplete", &InGameNotificationsManager::MessageMissionComplete)
      .Field("MessageMissionAdvanced", &InGameNotificationsManager::MessageMissionAdvanced)
      .Field("MessageUnlocked", &InGameNotificationsManager::MessageUnlocked);
}
