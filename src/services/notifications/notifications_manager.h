#pragma once
// Schedules the app's four local reminders through the notification service and reacts when the
// player opens a delivered notification. The weekly reminder is scheduled by the manager itself on
// every start while the tutorial is not completed, under one fixed id, so starting again replaces
// the pending weekly reminder instead of piling up another. Kept across scenes; main loop only.
#include <string>

#include "engine/callback.h"
#include "engine/singleton.h"
#include "platform/notifications/notifications.h"

template <class T>
class TypeBuilder;

enum class NOTIFICATIONSLIST { REWARD = 1, OFFER = 2, ADVICE = 3, RESULTS = 4 };

class NotificationsManager : public Singleton<NotificationsManager> {
 public:
  static constexpr const char* NotificationReward = "1";
  static constexpr const char* NotificationOffer = "2";
  static constexpr const char* NotificationAdvice = "3";
  static constexpr const char* NotificationRESULTS = "4";
  // The one id the weekly reminder is scheduled under.
  static constexpr const char* kWeekReminderId = "week_reminder";

  std::string pendingNotifications;  // the last line of the pending-list report

  bool IsNotificationsInit() const;
  // notificationType is accepted and ignored.
  static NotificationContent CreateNotification(const std::string& title, const std::string& subtitle,
                                                const std::string& body, const std::string& notificationType,
                                                const std::string& category);
  void ScheduleWeekReminder();
  void ScheduleReward();
  void ScheduleTournament();
  void ScheduleOffers();
  void GetPendingLocalNotifications();

  static void Describe(TypeBuilder<NotificationsManager>& t);

 protected:
  void OnCreated() override;
  void OnFirstRun() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void OnLocalOpened(const OpenedNotification& n);
  void OnRemoteOpened(const OpenedNotification& n);
  static void LogOpened(const OpenedNotification& n);

  Subscription localOpened_, remoteOpened_;
};
