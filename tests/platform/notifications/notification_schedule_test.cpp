// The schedule outlasts the run: what one run schedules, the next run finds, and a run killed while
// storing it loses nothing stored before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "engine/log.h"
#include "platform/notifications/desktop/notification_schedule.h"
#include "platform/savegame/temp_save_game.h"

namespace {

constexpr std::int64_t kT0 = 1'700'000'000;
// Seven days in seconds, 604800, the step by which a weekly reminder moves.
constexpr std::int64_t kWeek = 7 * 86400;

// Appending keeps GCC 12's -Wrestrict quiet where "literal" + string does not.
std::string Join(std::string a, const std::string& b) { return a.append(b); }

// Six digits: every row of the huge schedule has texts of the same length.
std::string Six(std::uint32_t n) {
  std::string digits = std::to_string(n);
  return std::string(6 - digits.size(), '0').append(digits);
}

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
    s.Add(Reminder("bad"), kT0, NotificationRepeat::None, "bad");
    s.Add(Reminder("worse"), kT0, NotificationRepeat::None, "worse");
    s.Add(Reminder("gone"), kT0, NotificationRepeat::None, "gone");
  }
  ASSERT_TRUE(save.Store().Save("notifschedule/bad", nlohmann::json{{"id", "bad"}, {"title", 7}}));
  auto worse = *save.Store().Load<nlohmann::json>("notifschedule/worse");
  worse["repeat"] = "fortnight";
  ASSERT_TRUE(save.Store().Save("notifschedule/worse", worse));
  ASSERT_TRUE(save.Store().Delete("notifschedule/gone"));
  LogCapture log;
  NotificationSchedule s(save.Store(), "notifschedule");
  ASSERT_EQ(s.Entries().size(), 1u);
  EXPECT_EQ(s.Entries()[0].id, "kept");
  EXPECT_EQ(log.Count("a stored reminder is unreadable"), 3);
  // Dropped for good: the next start finds the one good reminder and says nothing.
  LogCapture again;
  EXPECT_EQ(NotificationSchedule(save.Store(), "notifschedule").Entries().size(), 1u);
  EXPECT_EQ(again.Count("unreadable"), 0);
}

// Stored numbers at the ends of their range: read within range, so no arithmetic on them overflows
// (the asan build runs this with UBSan).
TEST(NotificationSchedule, StoredNumbersOutOfRangeAreClampedOnRead) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    nlohmann::json nextNumber;
    nlohmann::json dueAt;
    const char* repeat;
  };
  for (const Case& c : {Case{kMax, kMin, "day"}, Case{kMax, kMin, "minute"},
                        Case{std::numeric_limits<std::uint64_t>::max(), kMax, "week"},
                        Case{kMin, std::numeric_limits<std::uint64_t>::max(), "minute"}, Case{0, -1, "hour"}}) {
    SCOPED_TRACE(c.nextNumber.dump() + " " + c.dueAt.dump() + " " + c.repeat);
    TempSaveGame save;
    nlohmann::json row = {{"id", "r"},         {"title", "t"},      {"subtitle", ""},  {"body", "b"},
                          {"categoryId", "c"}, {"smallIcon", ""},   {"largeIcon", ""}, {"badge", kMax},
                          {"dueAt", c.dueAt},  {"repeat", c.repeat}};
    ASSERT_TRUE(save.Store().Save("notifschedule", nlohmann::json{{"nextNumber", c.nextNumber}, {"ids", {"r"}}}));
    ASSERT_TRUE(save.Store().Save("notifschedule/r", row));
    NotificationSchedule s(save.Store(), "notifschedule");
    ASSERT_EQ(s.Entries().size(), 1u);
    const std::int64_t due = s.Entries()[0].dueAt;
    EXPECT_GE(due, NotificationSchedule::kEarliestDue);
    EXPECT_LE(due, NotificationSchedule::kLatestDue);
    for (std::int64_t now : {kT0, kMax}) s.Delivered("r", now);
    EXPECT_LE(s.Entries()[0].dueAt, NotificationSchedule::kLatestDue);
    if (due < kT0) {
      EXPECT_GT(s.Entries()[0].dueAt, kT0) << "re-armed after now";
    }
    // New ids keep coming, distinct, from a number within range.
    std::string a = s.Add(Reminder("a"), kT0, NotificationRepeat::None);
    std::string b = s.Add(Reminder("b"), kT0, NotificationRepeat::None);
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 20u) << a;
  }
}

// Counts what reaches the real store.
class WrittenBytes : public ISaveGameStore {
 public:
  explicit WrittenBytes(ISaveGameStore& real) : real_(real) {}
  std::size_t bytes = 0;
  std::optional<Bytes> Read(const std::string& id) override { return real_.Read(id); }
  bool Write(const std::string& id, const Bytes& b) override { return WriteAll({{id, b}}); }
  bool Delete(const std::string& id) override { return WriteAll({{id, std::nullopt}}); }
  std::string KeepAside(const std::string& id) override { return real_.KeepAside(id); }
  bool WriteAll(const std::vector<Change>& changes) override {
    for (const auto& c : changes) bytes += c.second ? c.second->size() : 0;
    return real_.WriteAll(changes);
  }

 private:
  ISaveGameStore& real_;
};

TEST(NotificationSchedule, AHugeStoredScheduleKeepsItsNewestRemindersAndAChangeStoresOnlyItself) {
  TempSaveGame save;
  // The older form, one record holding every reminder, as 100,000 of them were found: one row
  // encoded once and copied with its numbers changed (a whole record built in memory would take
  // half a gigabyte).
  {
    constexpr std::uint32_t kCount = 100'000;
    auto append = [](ISaveGameStore::Bytes& to, const nlohmann::json& j) {
      auto b = nlohmann::json::to_cbor(j);
      to.insert(to.end(), b.begin(), b.end());
    };
    NotificationContent c = Reminder(Six(0));
    const auto row = nlohmann::json::to_cbor({{"id", Join("n", Six(0))},
                                              {"title", c.title},
                                              {"subtitle", c.subtitle},
                                              {"body", c.body},
                                              {"categoryId", c.categoryId},
                                              {"smallIcon", c.smallIcon},
                                              {"largeIcon", c.largeIcon},
                                              {"badge", c.badge},
                                              {"dueAt", kT0},
                                              {"repeat", "none"}});
    const std::string zeros = Six(0);
    std::vector<std::size_t> digits;  // where each number's six digits are
    for (std::size_t at = 0; at + zeros.size() <= row.size(); ++at)
      if (std::equal(zeros.begin(), zeros.end(), row.begin() + static_cast<std::ptrdiff_t>(at))) digits.push_back(at);
    const auto due = nlohmann::json::to_cbor(kT0);  // a 32-bit integer: same width for every row
    const auto dueAt = std::search(row.begin(), row.end(), due.begin(), due.end()) - row.begin();
    ASSERT_EQ(digits.size(), 4u);
    ASSERT_EQ(due.size(), 5u);
    ISaveGameStore::Bytes record = {0xa2};  // a map of two
    append(record, "nextNumber");
    append(record, kCount + 1);
    append(record, "notifications");
    record.insert(record.end(), {0x9a, 0, 0x01, 0x86, 0xa0});  // an array of 100,000
    for (std::uint32_t k = 1; k <= kCount; ++k) {
      std::size_t base = record.size();
      record.insert(record.end(), row.begin(), row.end());
      const std::string six = Six(k);
      for (std::size_t at : digits)
        std::copy(six.begin(), six.end(), record.begin() + static_cast<std::ptrdiff_t>(base + at));
      const auto when = nlohmann::json::to_cbor(kT0 + k);
      std::copy(when.begin(), when.end(), record.begin() + static_cast<std::ptrdiff_t>(base) + dueAt);
    }
    ASSERT_TRUE(save.Store().Write("notifschedule", record));
  }
  LogCapture log;
  {
    NotificationSchedule s(save.Store(), "notifschedule");
    ASSERT_EQ(s.Entries().size(), NotificationSchedule::kMaxEntries);
    EXPECT_EQ(s.Entries().front().content, Reminder(Six(100'000 - NotificationSchedule::kMaxEntries + 1)));
    EXPECT_EQ(s.Entries().front().dueAt, kT0 + 100'000 - NotificationSchedule::kMaxEntries + 1);
    EXPECT_EQ(s.Entries().back().content, Reminder(Six(100'000)));
    EXPECT_EQ(log.Count("99700 stored reminders over the limit of 300 were dropped"), 1);
  }
  // Stored in the new form: the next start reads the same, quietly.
  WrittenBytes counted(save.Store());
  NotificationSchedule s(counted, "notifschedule");
  ASSERT_EQ(s.Entries().size(), NotificationSchedule::kMaxEntries);
  EXPECT_EQ(counted.bytes, 0u) << "a start that changes nothing stores nothing";
  EXPECT_EQ(log.Count("dropped"), 1);

  // One more: the oldest added goes, even when it is not the soonest due.
  std::string late = s.Entries().back().id;
  s.Add(Reminder("new"), kT0 - 1, NotificationRepeat::None);
  EXPECT_EQ(s.Entries().size(), NotificationSchedule::kMaxEntries);
  EXPECT_EQ(s.Entries().front().content, Reminder("new"));
  EXPECT_NE(s.Entries()[1].content, Reminder(Six(100'000 - NotificationSchedule::kMaxEntries + 1)));
  EXPECT_EQ(s.Entries().back().id, late);
  // A change stores its reminder and the list of ids, not every reminder again.
  std::size_t whole = 0;  // every reminder as stored
  for (const auto& e : s.Entries()) whole += save.Store().Read(Join("notifschedule/", e.id))->size();
  EXPECT_LT(counted.bytes, whole / 4) << counted.bytes << " bytes for one reminder";
  std::size_t before = counted.bytes;
  s.Delivered(s.Entries().front().id, kT0);
  EXPECT_LT(counted.bytes - before, whole / 4);
  EXPECT_EQ(NotificationSchedule(save.Store(), "notifschedule").Entries().size(),
            NotificationSchedule::kMaxEntries - 1);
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
