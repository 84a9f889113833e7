// The schedule outlasts the run: what one run schedules, the next run finds, and a run killed while
// storing it loses nothing stored before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/log.h"
#include "platform/notifications/desktop/notification_schedule.h"
#include "platform/savegame/temp_save_game.h"

namespace {

constexpr std::int64_t kT0 = 1'700'000'000;
// Seven days in seconds, 604800, the step by which a weekly reminder moves.
constexpr std::int64_t kWeek = 7 * 86400;

// Appending keeps GCC 12's -Wrestrict quiet where "literal" + string does not.
std::string Join(std::string a, const std::string& b) { return a.append(b); }

// Derives all three texts from the title, so comparing contents also catches fields swapped
// between entries.
NotificationContent Reminder(const std::string& title) {
  return {
      title, Join("sub ", title), Join("body ", title), "notification.category.offer", "ic_stat_logo", "ic_stat_logo",
      1};
}

TEST(NotificationSchedule, WhatOneRunSchedulesTheNextRunFindsWithItsContentAndDueTime) {
  TempSaveGame save;
  std::string reward, week;
  {
    // Closed at the end of this block, so what the second schedule knows can only have come from
    // the store.
    NotificationSchedule first(save.Store(), "notifschedule");
    reward = first.Add(Reminder("reward"), kT0 + 3600, NotificationRepeat::None);
    week = first.Add(Reminder("week"), kT0 + 300, NotificationRepeat::EveryWeek, "week_reminder");
  }
  NotificationSchedule next(save.Store(), "notifschedule");
  ASSERT_EQ(next.Entries().size(), 2u);
  EXPECT_EQ(next.Entries()[0].id, "week_reminder");  // soonest first
  EXPECT_EQ(next.Entries()[0].content, Reminder("week"));
  EXPECT_EQ(next.Entries()[0].repeat, NotificationRepeat::EveryWeek);
  EXPECT_EQ(next.Entries()[1].id, reward);
  EXPECT_EQ(next.Entries()[1].dueAt, kT0 + 3600);
  // A new id is never one already given, even across runs.
  EXPECT_NE(next.Add(Reminder("offer"), kT0 + 1800, NotificationRepeat::None), reward);
}

TEST(NotificationSchedule, AFixedIdReplacesItsPendingNotificationAndOtherCallsAddOneEach) {
  TempSaveGame save;
  NotificationSchedule s(save.Store(), "notifschedule");
  // Three starts give due times kT0 + 300, + 360 and + 420 under one id; only the last may remain.
  for (int start = 0; start < 3; ++start)
    s.Add(Reminder("week"), kT0 + start * 60 + 300, NotificationRepeat::EveryWeek, "week_reminder");
  s.Add(Reminder("offer"), kT0 + 1800, NotificationRepeat::None);
  s.Add(Reminder("offer"), kT0 + 1800, NotificationRepeat::None);
  // One weekly entry plus two offers. The offers are identical but were added without an id, so
  // they are not merged.
  ASSERT_EQ(s.Entries().size(), 3u);
  EXPECT_EQ(s.Entries()[0].dueAt, kT0 + 2 * 60 + 300) << "the last start's weekly reminder";
}

TEST(NotificationSchedule, AMissedWeeklyReminderIsDeliveredOnceAndReArmedForItsNextWeek) {
  TempSaveGame save;
  NotificationSchedule s(save.Store(), "notifschedule");
  s.Add(Reminder("week"), kT0 + 300, NotificationRepeat::EveryWeek, "week_reminder");
  s.Add(Reminder("reward"), kT0 + 3600, NotificationRepeat::None, "reward");
  // The occurrences at 0, 1, 2 and 3 weeks after kT0 + 300 have all passed, the last by 10
  // seconds, so the next one falls at 4 weeks.
  const std::int64_t later = kT0 + 300 + 3 * kWeek + 10;  // three weeks and a bit missed
  auto due = s.Due(later);
  ASSERT_EQ(due.size(), 2u);
  // Delivery removes the one-time entry and moves the weekly one past the given time, which is why
  // nothing is due right afterwards.
  for (const auto& e : due) s.Delivered(e.id, later);
  EXPECT_TRUE(s.Due(later).empty());
  ASSERT_EQ(s.Entries().size(), 1u);
  EXPECT_EQ(s.Entries()[0].dueAt, kT0 + 300 + 4 * kWeek);
  // Reopening from the store shows that the new due time was saved, not just changed in memory.
  NotificationSchedule next(save.Store(), "notifschedule");
  ASSERT_EQ(next.Entries().size(), 1u);
  EXPECT_EQ(next.Entries()[0].dueAt, kT0 + 300 + 4 * kWeek);
}

TEST(NotificationSchedule, ADamagedRowCostsThatRowOnly) {
  TempSaveGame save;
  {
    NotificationSchedule s(save.Store(), "notifschedule");
    s.Add(Reminder("kept"), kT0, NotificationRepeat::None, "kept");
  }
  auto record = *save.Store().Load<nlohmann::json>("notifschedule");
  // Two kinds of damage: a title of the wrong type, then a repeat word that is not known. Each
  // must cost one log line and leave the good row readable.
  record["notifications"].push_back({{"id", "bad"}, {"title", 7}});
  record["notifications"].push_back({{"id", "worse"}, {"repeat", "fortnight"}});
  ASSERT_TRUE(save.Store().Save("notifschedule", record));
  LogCapture log;
  NotificationSchedule s(save.Store(), "notifschedule");
  ASSERT_EQ(s.Entries().size(), 1u);
  EXPECT_EQ(s.Entries()[0].id, "kept");
  EXPECT_EQ(log.Count("a stored reminder is unreadable"), 2);
}

// Body of the child process: adds reminders until it is killed, or exits with 4 if the pipe fails.
// Numbering continues from the stored count, so reminder n is due at kT0 + n and keeps position n
// across rounds.
[[noreturn]] void Scheduler(const std::filesystem::path& file, int ackFd) {
  Log::SetConsole(false);
  SqliteSaveGameStore store(file);
  NotificationSchedule s(store, "notifschedule");
  for (int n = static_cast<int>(s.Entries().size());; ++n) {
    s.Add(Reminder(Join("r", std::to_string(n))), kT0 + n, NotificationRepeat::None);
    // Sent only after Add has returned, so a number in the pipe proves that its store finished.
    // _exit leaves without running the cleanup inherited from the test process.
    if (write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
  }
}

TEST(NotificationSchedule, ARunKilledWhileStoringLosesNoEarlierReminder) {
  TempFolder folder;
  auto file = SqliteSaveGameStore::FileInFolder(folder.Path());
  int acked = -1;
  // The rounds share one file, so each also checks what the earlier ones stored.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(Join("round ", std::to_string(round)));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Scheduler(file, fds[1]);
    }
    // The parent must give up its copy of the write end, or the draining loop below would never
    // see the end of the pipe.
    close(fds[1]);
    // Killed in the middle of its stream of stores, after at least a few returned.
    int n = 0;
    // Between 3 and 7 numbers are read, which varies the moment of the kill from round to round.
    for (int reads = 0; reads < 3 + round % 5; ++reads)
      ASSERT_EQ(read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n)) << "scheduler failed";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    acked = n;
    // Numbers sent before the kill may still sit in the pipe; the last of them is the highest
    // confirmed reminder.
    for (int v; read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v);) acked = v;
    close(fds[0]);

    SqliteSaveGameStore store(file);
    NotificationSchedule s(store, "notifschedule");
    // Every reminder whose store returned is there, in full; the one in flight may be too.
    ASSERT_GE(static_cast<int>(s.Entries().size()), acked + 1);
    // The child can die after a store but before reporting it. With acked at 9, reminders 0 to 9
    // make 10 entries, and an unreported one makes 11.
    ASSERT_LE(static_cast<int>(s.Entries().size()), acked + 2);
    for (int k = 0; k <= acked; ++k)
      EXPECT_EQ(s.Entries()[static_cast<size_t>(k)].content, Reminder(Join("r", std::to_string(k))));
  }
}

}  // namespace
