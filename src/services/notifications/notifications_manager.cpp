/*
 * Sets up the app's notification categories, schedules its reminders and reacts when one is
 * opened. The schedule methods share CreateNotification for the content and differ in text,
 * category, delay and repetition. Opened notifications come in through two subscriptions held
 * while the component is enabled: a local one with an action loads the splash screen, a remote one
 * is just logged. The categories are declared in OnCreated, ahead of the weekly reminder that
 * OnFirstRun may schedule.
 */
#include "services/notifications/notifications_manager.h"

#include <chrono>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/service.h"
#include "engine/translation.h"
#include "profile/game_data_manager.h"
#include "ui/scene_load_manager.h"

namespace {

using namespace std::chrono_literals;

INotifications& Notifications() { return Service<INotifications>::Get(); }

// These ids are used twice, when the categories are declared and in the content of each
// notification. The two must agree, so change them only here.
constexpr const char* kCategoryReward = "notification.category.reward";
constexpr const char* kCategoryOffer = "notification.category.offer";
constexpr const char* kCategoryTournament = "notification_category_tournament";

}  // namespace

void NotificationsManager::OnCreated() {
  // Each row pairs a category with one action. A non-empty action id coming back is what makes
  // OnLocalOpened change the scene; which of the three it was makes no difference there.
  Notifications().Initialize({
      {kCategoryReward, N_("Regalos"), "open_reward", N_("Abrir regalo")},
      {kCategoryOffer, N_("Retos y ofertas"), "open_offer", N_("Ver ahora")},
      {kCategoryTournament, N_("Torneos"), "open_tournament", N_("Ir al torneo")},
  });
}

void NotificationsManager::OnFirstRun() {
  auto* data = GameDataManager::Instance();
  if (!data) {
    Log::Warning("Notifications: no GameDataManager, so the tutorial state is unknown; no weekly reminder");
  } else if (!data->dataGame.isTutorialCompleted) {
    // Asked for again at each start while the tutorial is unfinished, under the same fixed id.
    // Once it is completed, this method schedules no more.
    ScheduleWeekReminder();
  }
  // Reached on both branches: the manager outlives its scene even when there is no game data.
  object().KeepAcrossScenes();
}

void NotificationsManager::OnEnabled() {
  // The callbacks capture this, so OnDisabled has to reset both subscriptions before the component
  // goes away.
  localOpened_ = Notifications().OnLocalNotificationOpened.Subscribe([this](const auto& n) { OnLocalOpened(n); });
  remoteOpened_ = Notifications().OnRemoteNotificationOpened.Subscribe([this](const auto& n) { OnRemoteOpened(n); });
}

void NotificationsManager::OnDisabled() {
  localOpened_.Reset();
  remoteOpened_.Reset();
}

// Asks the service on each call; no copy of the state is kept that could fall behind.
bool NotificationsManager::IsNotificationsInit() const { return Notifications().IsInitialized(); }

// Adds what the app's notifications have in common, the icon name and a badge of 1. The category
// is stored as given, so callers must pass one of the ids declared in OnCreated.
NotificationContent NotificationsManager::CreateNotification(const std::string& title, const std::string& subtitle,
                                                             const std::string& body, const std::string&,
                                                             const std::string& category) {
  NotificationContent c;
  c.title = title;
  c.subtitle = subtitle;
  c.body = body;
  c.categoryId = category;
  c.smallIcon = "ic_stat_logo";
  c.largeIcon = "ic_stat_logo";
  c.badge = 1;
  return c;
}

// The one repeating schedule: a delay of five minutes and a weekly repetition, under an id of its
// own.
void NotificationsManager::ScheduleWeekReminder() {
  Notifications().Schedule(
      CreateNotification(N_("¡Reto Quimbaro!"), N_("¡Listo nuevo reto !"),
                         N_("Entra para retar a tus amigos con el juego de mesa"), NotificationOffer, kCategoryOffer),
      5min, NotificationRepeat::EveryWeek, kWeekReminderId);
}

// A single notification with a delay of one hour, counted from the call: a gift announced for
// 19:00 means calling this at 18:00.
void NotificationsManager::ScheduleReward() {
  Notifications().Schedule(
      CreateNotification(N_("¡Regalo Gratis!"), N_("¡Un regalo está disponible ahora!"),
                         N_("Entra para desbloquear tu regalo y no se pierda"), NotificationReward, kCategoryReward),
      1h, NotificationRepeat::None, "");
}

// The text says that the tournament is about to end, but the method knows no end time. The half
// hour counts from the call, so call it when the tournament will still be open 30 minutes later.
void NotificationsManager::ScheduleTournament() {
  Notifications().Schedule(CreateNotification(N_("El torneo finalizará pronto!"), N_("Casi termina"),
                                              N_("Entra para terminar el torneo y ganar la recompensa mayor"),
                                              NotificationRESULTS, kCategoryTournament),
                           30min, NotificationRepeat::None, "");
}

// Sent once, after half an hour. It shares its category with the weekly reminder, so both offer
// the same action.
void NotificationsManager::ScheduleOffers() {
  Notifications().Schedule(CreateNotification(N_("Ofertas Flash!"), N_("Hay nuevas ofertas en la tienda"),
                                              N_("Entra para comprar una oferta de caracoles, poder, skins"),
                                              NotificationOffer, kCategoryOffer),
                           30min, NotificationRepeat::None, "");
}

void NotificationsManager::GetPendingLocalNotifications() {
  // The answer comes later: it must not reach a manager that is gone by then.
  Notifications().GetPendingLocalNotifications([self = Ref<NotificationsManager>(this)](
                                                   std::vector<PendingNotificationRequest> list) {
    if (!self) return;
    for (const auto& request : list) {
      std::string line = "Notification request ID: " + request.id + "/nNotification title: " + request.content.title +
                         "/nNotification body: " + request.content.body + "/n";
      // Overwritten on each pass: with three requests waiting, the field ends up with the third,
      // while the log gets all of them. An empty list leaves the earlier text in place.
      self->pendingNotifications = line;
      Log::Info(line);
    }
  });
}

void NotificationsManager::LogOpened(const OpenedNotification& n) {
  // An absent id and an empty one both count as no action, here and in OnLocalOpened.
  if (n.actionId && !n.actionId->empty()) Log::Info("Action ID: " + *n.actionId);
}

void NotificationsManager::OnLocalOpened(const OpenedNotification& n) {
  bool action = n.actionId && !n.actionId->empty();
  LogOpened(n);
  // Opening the notification without an action leaves the current scene alone. With one, the app
  // goes through the splash screen whatever scene it was in.
  if (action) SceneLoadManager::Load("1-splash-screen");
  Log::Info(std::string("Is app in foreground: ") + (n.isAppInForeground ? "True" : "False"));
}

// Never changes the scene, even when an action id came with the notification.
void NotificationsManager::OnRemoteOpened(const OpenedNotification& n) {
  LogOpened(n);
  Log::Info(std::string("Is app in foreground: ") + (n.isAppInForeground ? "True" : "False"));
}

// Names the schedule methods for scene data; isNotificationsInit has a getter alone, so it can be
// read there but not set.
void NotificationsManager::Describe(TypeBuilder<NotificationsManager>& t) {
  t.Needs<INotifications>()
      .Field("pendingNotifications", &NotificationsManager::pendingNotifications)
      .Op("ScheduleWeekReminder", &NotificationsManager::ScheduleWeekReminder)
      .Op("ScheduleReward", &NotificationsManager::ScheduleReward)
      .Op("ScheduleTournament", &NotificationsManager::ScheduleTournament)
      .Op("ScheduleOffers", &NotificationsManager::ScheduleOffers)
      .Op("GetPendingLocalNotifications", &NotificationsManager::GetPendingLocalNotifications)
      .Property("isNotificationsInit", &NotificationsManager::IsNotificationsInit);
}
