#pragma once
// The scheduled local notifications, kept in the save-game store under one identifier so they
// outlast the run. Every change is stored at once as one record: a crash while storing leaves the
// record as it was before the change, never a half-written one. Due times are seconds since the
// epoch. Main loop only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/notifications.h"

class ISaveGameStore;

struct ScheduledNotification {
  std::string id;
  NotificationContent content;
  std::int64_t dueAt = 0;
  NotificationRepeat repeat = NotificationRepeat::None;
};

class NotificationSchedule {
 public:
  // Reads what the store holds under identifier; an unreadable record is set aside by the store and
  // the schedule starts empty. The store must outlive the schedule.
  NotificationSchedule(ISaveGameStore& store, std::string identifier);

  // Adds (or, for an id already pending, replaces) a notification and stores the schedule; returns
  // its id, a new one when id is empty.
  std::string Add(const NotificationContent& content, std::int64_t dueAt, NotificationRepeat repeat,
                  const std::string& id = "");
  // The notifications due at `now`, soonest first.
  std::vector<ScheduledNotification> Due(std::int64_t now) const;
  // After a delivery at `now`: a one-time notification leaves the schedule; a repeating one is
  // re-armed once, for its first due time after now (missed repeats are not replayed). Stored.
  void Delivered(const std::string& id, std::int64_t now);
  std::optional<std::int64_t> NextDue() const;
  // Soonest first.
  const std::vector<ScheduledNotification>& Entries() const { return entries_; }

 private:
  void Sort();
  void Store();

  ISaveGameStore& store_;
  std::string identifier_;
  std::vector<ScheduledNotification> entries_;
  std::int64_t nextNumber_ = 1;
};
