#pragma once
// Local notifications of the mobile services kit: categories, scheduling after a delay (optionally
// repeating), the pending list, and the events raised when the player opens a delivered local or
// remote notification. Reached through Service<INotifications>; main loop only: answers and events
// arrive on the main loop.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/callback.h"

struct NotificationContent {
  std::string title;
  std::string subtitle;
  std::string body;
  std::string categoryId;
  std::string smallIcon;  // an icon resource's name, packaged under assets/
  std::string largeIcon;
  int badge = 0;

  bool operator==(const NotificationContent&) const = default;
};

enum class NotificationRepeat { None, EveryMinute, EveryHour, EveryDay, EveryWeek };

// How long a repeat interval is; zero for None.
std::chrono::seconds RepeatLength(NotificationRepeat repeat);
const char* RepeatName(NotificationRepeat repeat);
// The interval of a name RepeatName gives; nothing for any other text.
std::optional<NotificationRepeat> RepeatFromName(const std::string& name);

// A category and the one action button its notifications carry.
struct NotificationCategory {
  std::string id;
  std::string name;
  std::string actionId;
  std::string actionTitle;
};

struct PendingNotificationRequest {
  std::string id;
  NotificationContent content;
};

// A delivered notification the player opened.
struct OpenedNotification {
  std::string id;
  std::optional<std::string> actionId;  // absent for a plain tap when the service sends none
  bool isAppInForeground = false;
  NotificationContent content;
};

class INotifications {
 public:
  static constexpr const char* kServiceName = "INotifications";
  virtual ~INotifications() = default;

  virtual void Initialize(const std::vector<NotificationCategory>& categories) = 0;
  virtual bool IsInitialized() const = 0;
  // Delivers content once after delay, then every repeat interval; returns its id. A non-empty id
  // replaces the pending notification of that id instead of adding another.
  virtual std::string Schedule(const NotificationContent& content, std::chrono::seconds delay,
                               NotificationRepeat repeat = NotificationRepeat::None, const std::string& id = "") = 0;
  // The pending notifications, soonest first, answered later on the main loop.
  virtual void GetPendingLocalNotifications(std::function<void(std::vector<PendingNotificationRequest>)> answer) = 0;

  Callback<const OpenedNotification&> OnLocalNotificationOpened;
  Callback<const OpenedNotification&> OnRemoteNotificationOpened;
};
