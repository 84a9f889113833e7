/*
 * Maps repeat intervals to their length and to the word they are stored under, and finds the
 * interval for a word by searching that same mapping.
 */
#include "platform/notifications/notifications.h"

// Fixed spans of seconds, not calendar steps: a week is 7 * 86400 = 604800.
std::chrono::seconds RepeatLength(NotificationRepeat repeat) {
  using namespace std::chrono_literals;
  switch (repeat) {
    case NotificationRepeat::None:
      return 0s;
    case NotificationRepeat::EveryMinute:
      return 60s;
    case NotificationRepeat::EveryHour:
      return 3600s;
    case NotificationRepeat::EveryDay:
      return 86400s;
    case NotificationRepeat::EveryWeek:
      return 7 * 86400s;
  }
  return 0s;
}

// These words are in saved schedules; changing one makes rows stored with it unreadable.
const char* RepeatName(NotificationRepeat repeat) {
  switch (repeat) {
    case NotificationRepeat::None:
      return "none";
    case NotificationRepeat::EveryMinute:
      return "minute";
    case NotificationRepeat::EveryHour:
      return "hour";
    case NotificationRepeat::EveryDay:
      return "day";
    case NotificationRepeat::EveryWeek:
      return "week";
  }
  return "none";
}

std::optional<NotificationRepeat> RepeatFromName(const std::string& name) {
  // A new interval must be listed here too, or its name is not recognized when loading. The match
  // is exact, including case.
  for (auto r : {NotificationRepeat::None, NotificationRepeat::EveryMinute, NotificationRepeat::EveryHour,
                 NotificationRepeat::EveryDay, NotificationRepeat::EveryWeek})
    if (name == RepeatName(r)) return r;
  return std::nullopt;
}
