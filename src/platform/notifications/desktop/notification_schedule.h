#pragma once
// The scheduled local notifications, kept in the save-game store so they outlast the run: a small
// head record under the identifier (the ids in the order they were added, and the next number to
// give) and a record per notification under identifier + "/" + id, so a change stores only what
// it changed. Each change is stored at once in one batch: a crash while storing leaves the schedule
// as it was before the change. At most kMaxEntries are kept; adding one more drops the oldest. Due
// times are seconds since the epoch. Main loop only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifications/notifications.h"
#include "platform/savegame/save_game_store.h"

struct ScheduledNotification {
  std::string id;
  NotificationContent content;
  std::int64_t dueAt = 0;
  NotificationRepeat repeat = NotificationRepeat::None;
};

class NotificationSchedule {
 public:
  static constexpr std::size_t kMaxEntries = 300;
  // Stored due times outside these are taken as the nearest one (the year 1970 and 9999).
  static constexpr std::int64_t kEarliestDue = 0;
  static constexpr std::int64_t kLatestDue = 253'402'300'799;

  // Reads what the store holds under identifier (also the older form: one record holding every
  // notification, rewritten in the new form). An unreadable record is set aside by the store and
  // the schedule starts empty; an unreadable notification costs that one only. The store must
  // outlive the schedule.
  NotificationSchedule(ISaveGameStore& store, std::string identifier);

  // Adds (or, for an id already pending, replaces) a notification and stores it; returns its id, a
  // new one when id is empty.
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
  std::string RowId(const std::string& id) const { return identifier_ + "/" + id; }
  ISaveGameStore::Change Head() const;
  void Sort();
  std::string NewId();

  ISaveGameStore& store_;
  std::string identifier_;
  std::vector<ScheduledNotification> entries_;
  std::vector<std::string> added_;  // ids, oldest first
  std::int64_t nextNumber_ = 1;
};
