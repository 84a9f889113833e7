// Reminders on the desktop, against a real notification server on a private session bus.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/translation.h"
#include "platform/notifications/desktop/desktop_notifications.h"
#include "platform/savegame/temp_save_game.h"
#include "support/notification_server.h"

namespace {

using namespace std::chrono_literals;

// Start of the fake clock, in whole seconds; due times in these tests are offsets from it, so the
// expected values are exact whatever the real time is.
constexpr std::int64_t kT0 = 1'700'000'000;

// Each row gives an id, a title, an action id and that action's label. A reminder picks its row by
// category id, and the row's action then shows up in the call the server receives.
const std::vector<NotificationCategory> kCategories = {
    {"notification.category.reward", "Regalos", "open_reward", "Abrir regalo"},
    {"notification.category.offer", "Retos y ofertas", "open_offer", "Ver ahora"},
};

// Title, subtitle, body, category id, two icon names and a badge. The delivered body is the
// subtitle and the body joined by a newline.
NotificationContent Reward() {
  return {"¡Regalo Gratis!",
          "¡Un regalo está disponible ahora!",
          "Entra para desbloquear tu regalo y no se pierda",
          "notification.category.reward",
          "ic_stat_logo",
          "ic_stat_logo",
          1};
}

// A clock the test moves by hand. Options() captures this object's address, so it must stay in
// place and outlive the notifications built from it; the tests declare it first for that reason.
struct Clocked {
  std::int64_t now = kT0;
  DesktopNotificationOptions Options() {
    DesktopNotificationOptions o;
    o.iconFolder = std::filesystem::path(QB_ASSETS_DIR) / "sprites";
    o.now = [this] { return now; };
    o.isForeground = [] { return false; };
    return o;
  }
};

// Polls as the main loop does until pred holds; false when the limit (real seconds) runs out.
bool PollUntil(DesktopNotifications& n, const std::function<bool()>& pred, double limit = 20) {
  // The limit runs on the steady clock because the fake clock stands still unless a test moves it.
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  // The predicate is checked before the first poll, so a condition that already holds returns true
  // without polling.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    n.Poll();
    MainQueue::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// First in the file: a process's session bus connection is made once, and here there is none.
TEST(DesktopNotificationsNoServer, ItLogsOneLineAndKeepsTheSchedule) {
  // This must run before the notifications are used. The last argument overwrites an address
  // already in the environment, so a developer's own desktop bus is not used.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quimbaro-test-bus", 1);
  TempSaveGame save;
  Clocked clock;
  LogCapture log;
  DesktopNotifications n(save.Store(), clock.Options());
  n.Initialize(kCategories);
  n.Schedule(Reward(), 0s, NotificationRepeat::None, "");
  n.Schedule(Reward(), 60s, NotificationRepeat::EveryWeek, "week_reminder");
  // Both reminders, due at +0 and +60, are now overdue, so the 60 seconds expected below can only
  // be the wait before the next attempt.
  clock.now += 120;
  ASSERT_TRUE(PollUntil(n, [&] { return log.Count("no notification server") > 0; }));
  // The clock does not move here, so the wait is not over and these polls must add no second log
  // line.
  for (int i = 0; i < 5; ++i) n.Poll();
  EXPECT_EQ(log.Count("no notification server"), 1);
  EXPECT_EQ(n.schedule().Entries().size(), 2u);
  EXPECT_EQ(n.SecondsUntilDue(), 60.0) << "the next attempt, not a busy retry";
}

class DesktopNotificationsTest : public testing::Test {
 protected:
  // One server process serves the whole suite, so its list of calls and its numbering carry over
  // from test to test; before_ separates them.
  static void SetUpTestSuite() { server_ = new NotificationServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running against a server that is not
    // there.
    ASSERT_TRUE(server_->Ready()) << "python3-dbusmock's notification daemon did not start (scripts/setup installs it)";
    before_ = server_->Calls().size();
  }
  // The calls this test made; the server numbers notifications from 1 across the binary.
  std::vector<NotifyCall> Calls() const {
    auto all = server_->Calls();
    return {all.begin() + static_cast<std::ptrdiff_t>(before_), all.end()};
  }
  // Counts from 1. If earlier tests made 2 calls, before_ is 2 and the first notification of this
  // test is the server's number 3.
  void InvokeAction(size_t nthOfThisTest, const std::string& action) const {
    server_->InvokeAction(static_cast<std::uint32_t>(before_ + nthOfThisTest), action);
  }

  static inline NotificationServer* server_ = nullptr;
  size_t before_ = 0;
};

TEST_F(DesktopNotificationsTest, TheReminderArrivesWithItsTextsIconCategoryAndActionsAndAnActionReachesTheApp) {
  TempSaveGame save;
  Clocked clock;
  DesktopNotifications n(save.Store(), clock.Options());
  std::vector<OpenedNotification> opened;
  auto sub = n.OnLocalNotificationOpened.Subscribe([&](const OpenedNotification& o) { opened.push_back(o); });
  n.Initialize(kCategories);
  std::string id = n.Schedule(Reward(), 1h, NotificationRepeat::None, "");
  n.Poll();
  EXPECT_TRUE(Calls().empty()) << "not due yet";
  EXPECT_EQ(n.SecondsUntilDue(), 3600.0);

  clock.now += 3600;
  // A one-time reminder leaves the schedule on delivery, so an empty schedule is the signal that
  // the call went through.
  ASSERT_TRUE(PollUntil(n, [&] { return n.schedule().Entries().empty(); })) << "never delivered";
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].appName, "Quimbaro");
  EXPECT_EQ(calls[0].summary, "¡Regalo Gratis!");
  EXPECT_EQ(calls[0].body, "¡Un regalo está disponible ahora!\nEntra para desbloquear tu regalo y no se pierda");
  EXPECT_EQ(calls[0].category, "notification.category.reward");
  EXPECT_EQ(std::filesystem::path(calls[0].icon), std::filesystem::path(QB_ASSETS_DIR) / "sprites/ic_stat_logo.png");
  EXPECT_TRUE(std::filesystem::exists(calls[0].icon));
  // The list is flat, key then label: the plain tap's pair first, then the action from the
  // reminder's category.
  EXPECT_EQ(calls[0].actions, (std::vector<std::string>{"default", "Abrir", "open_reward", "Abrir regalo"}));
  EXPECT_TRUE(n.schedule().Entries().empty()) << "a one-time reminder leaves once delivered";

  InvokeAction(1, "open_reward");
  ASSERT_TRUE(PollUntil(n, [&] { return !opened.empty(); })) << "the action never reached the app";
  EXPECT_EQ(opened[0].id, id);
  EXPECT_EQ(opened[0].actionId, "open_reward");
  EXPECT_FALSE(opened[0].isAppInForeground);
  EXPECT_EQ(opened[0].content, Reward());

  // A plain tap on the next one opens it without an action.
  n.Schedule(Reward(), 0s, NotificationRepeat::None, "");
  ASSERT_TRUE(PollUntil(n, [&] { return n.schedule().Entries().empty(); }));
  ASSERT_EQ(Calls().size(), 2u);
  InvokeAction(2, "default");
  ASSERT_TRUE(PollUntil(n, [&] { return opened.size() == 2; }));
  EXPECT_EQ(opened[1].actionId, "");
}

TEST_F(DesktopNotificationsTest, AReminderDueInTheNextRunIsDeliveredOnceThereAndAWeeklyOneIsReArmed) {
  TempSaveGame save;
  Clocked clock;
  {
    // The inner scope ends this object before the next one is built, so the store alone carries
    // the reminders over.
    DesktopNotifications first(save.Store(), clock.Options());
    first.Initialize(kCategories);
    first.Schedule(Reward(), 1h, NotificationRepeat::None, "");
    NotificationContent week = Reward();
    week.title = "¡Reto Quimbaro!";
    first.Schedule(week, 5min, NotificationRepeat::EveryWeek, "week_reminder");
    first.Poll();
  }
  EXPECT_TRUE(Calls().empty());

  clock.now += 3 * 7 * 86400;  // the player comes back three weeks later
  DesktopNotifications next(save.Store(), clock.Options());
  next.Initialize(kCategories);
  // The weekly reminder never leaves the schedule, so one remaining entry only shows that the
  // one-time one went; no calls in flight shows the weekly one is finished too.
  ASSERT_TRUE(PollUntil(next, [&] { return next.schedule().Entries().size() == 1 && next.CallsInFlight() == 0; }));
  for (int i = 0; i < 5; ++i) next.Poll();
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u) << "each overdue reminder once, not once per missed week";
  // Overdue reminders go out in order of due time: +300 before +3600.
  EXPECT_EQ(calls[0].summary, "¡Reto Quimbaro!");
  EXPECT_EQ(calls[1].summary, "¡Regalo Gratis!");
  ASSERT_EQ(next.schedule().Entries().size(), 1u);
  EXPECT_EQ(next.schedule().Entries()[0].id, "week_reminder");
  // The weekly step keeps its original phase. The clock is at kT0 + 1,814,400, and the first
  // weekly time after it is kT0 + 1,814,700, only 300 seconds ahead.
  EXPECT_EQ(next.schedule().Entries()[0].dueAt, kT0 + 300 + 3 * 7 * 86400);
  EXPECT_GT(next.schedule().Entries()[0].dueAt, clock.now);
}

// Last of its suite: the catalogues it opens stay open for the process.
TEST_F(DesktopNotificationsTest, ADeliveredReminderReadsInThePlayersLanguageWhileTheScheduleKeepsItsText) {
  ASSERT_TRUE(Translation::Open(QB_LOCALE_DIR));
  Translation::Use("en");
  TempSaveGame save;
  Clocked clock;
  DesktopNotifications n(save.Store(), clock.Options());
  n.Initialize(kCategories);
  n.Schedule(Reward(), 0s, NotificationRepeat::EveryWeek, "week_reminder");
  // A weekly reminder stays scheduled, so this waits for the call itself and not for an empty
  // schedule.
  ASSERT_TRUE(PollUntil(n, [&] { return Calls().size() == 1 && n.CallsInFlight() == 0; }));
  // Switched back before the checks below, so a failure among them does not leave later tests in
  // English.
  Translation::Use("es");
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "Free gift!");
  EXPECT_EQ(calls[0].body, "A gift is waiting for you!\nCome in and unlock your gift before it's gone");
  EXPECT_EQ(calls[0].actions, (std::vector<std::string>{"default", "Open", "open_reward", "Open gift"}));
  ASSERT_EQ(n.schedule().Entries().size(), 1u);
  EXPECT_EQ(n.schedule().Entries()[0].content, Reward()) << "the product's texts, for the next delivery's language";
}

// A server that takes the call and never answers: the call is given up after its short timeout,
// the loop never waits for it, and the next attempt comes later each time.
TEST(DesktopNotificationsSilentServer, NoPollWaitsAndAttemptsBackOffWhileTheReminderStaysScheduled) {
  // Its own server, not the suite's, so the call counts below start from zero.
  NotificationServer server(NotificationServer::Kind::Silent);
  ASSERT_TRUE(server.Ready()) << "the silent server did not start (python3-dbus, python3-gi)";
  TempSaveGame save;
  Clocked clock;
  LogCapture log;
  DesktopNotifications n(save.Store(), clock.Options());
  n.Initialize(kCategories);
  n.Schedule(Reward(), 0s, NotificationRepeat::None, "");

  double longest = 0;
  // Waits until the server has seen that many calls and none is pending, meaning the latest was
  // given up. The predicate runs before PollUntil's own poll, so the first poll of each attempt is
  // a timed one.
  auto attempt = [&](int calls) {
    return PollUntil(n, [&] {
      auto start = std::chrono::steady_clock::now();
      n.Poll();
      longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      return server.SilentNotifyCalls() == calls && n.CallsInFlight() == 0;
    });
  };
  ASSERT_TRUE(attempt(1)) << "the call was never sent, or never given up";
  EXPECT_EQ(log.Count("no notification server ("), 1);
  EXPECT_EQ(n.SecondsUntilDue(), 60.0);
  ASSERT_EQ(n.schedule().Entries().size(), 1u);

  // Half of the 60-second wait; the next 30 complete it and allow the second attempt.
  clock.now += 30;
  for (int i = 0; i < 5; ++i) n.Poll();
  EXPECT_EQ(server.SilentNotifyCalls(), 1) << "no attempt before the wait is over";
  clock.now += 30;
  ASSERT_TRUE(attempt(2));
  EXPECT_EQ(n.SecondsUntilDue(), 120.0) << "a longer wait after a second timeout";
  EXPECT_EQ(log.Count("no notification server"), 1) << "one line for the whole outage";
  EXPECT_EQ(n.schedule().Entries().size(), 1u);
  // Measured in real time over both attempts, including the polls during which a call was left
  // unanswered.
  EXPECT_LT(longest, 1.0) << "a poll waited for the server";
}

}  // namespace
