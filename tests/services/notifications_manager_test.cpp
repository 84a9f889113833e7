// The reminders with the recording double: texts, categories, icons, badge, delays and repeats,
// the weekly reminder's rule, the opened handlers and the pending-list report.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "platform/notifications/recording_notifications.h"
#include "platform/savegame/temp_save_game.h"
#include "profile/components.h"
#include "profile/game_data_manager.h"
#include "services/notifications/components.h"
#include "services/notifications/notifications_manager.h"
#include "support/runtime.h"

void RegisterUiComponents();  // the ui folder has no header for it

namespace {

using namespace std::chrono_literals;

// The save game and the notifications double stay alive while Start replaces the runtime. Stored
// data and pending reminders therefore carry over from one start to the next, as they would on a
// device.
class NotificationsTest : public testing::Test {
 protected:
  NotificationsTest() {
    RegisterProfileComponents();
    RegisterUiComponents();
    RegisterNotificationsComponents();
  }
  // One start of the app: a fresh runtime holding the data and notification managers.
  NotificationsManager* Start() {
    rt.reset();  // one engine at a time
    rt = std::make_unique<TestRuntime>();
    rt->Spawn(R"({"objects": [{"name": "GameData", "components": [{"type": "GameDataManager"}]},
                              {"name": "SceneLoader", "components": [{"type": "SceneLoadManager"}]},
                              {"name": "Notifications", "components": [{"type": "NotificationsManager"}]}]})");
    rt->Step(2);
    return NotificationsManager::Instance();
  }

  TempSaveGame save;
  RecordingNotifications notifications;
  ServiceScope<INotifications> scope{&notifications};
  std::unique_ptr<TestRuntime> rt;
  LogCapture log;
};

TEST_F(NotificationsTest, TheFourRemindersCarryTheirTextsCategoriesIconsBadgeDelaysAndRepeats) {
  auto* m = Start();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->IsNotificationsInit());
  std::vector<std::string> categories;
  for (auto& c : notifications.categories) categories.push_back(c.id);
  // The ids are compared literally and in the order they were registered. Two are written with
  // dots and the third with underscores, and the cases below use the same spellings.
  EXPECT_EQ(categories, (std::vector<std::string>{"notification.category.reward", "notification.category.offer",
                                                  "notification_category_tournament"}));
  // One reminder and what it must schedule. The member pointer lets a single loop call all four
  // methods.
  struct Case {
    void (NotificationsManager::*op)();
    const char *title, *subtitle, *body, *category;
    std::chrono::seconds delay;
    NotificationRepeat repeat;
  };
  // The weekly reminder has a first delay of 5 minutes and then repeats every week, and it shares
  // its category with the offers. The other three are one-time reminders.
  const Case cases[] = {
      {&NotificationsManager::ScheduleWeekReminder, "¡Reto Quimbaro!", "¡Listo nuevo reto !",
       "Entra para retar a tus amigos con el juego de mesa", "notification.category.offer", 5min,
       NotificationRepeat::EveryWeek},
      {&NotificationsManager::ScheduleReward, "¡Regalo Gratis!", "¡Un regalo está disponible ahora!",
       "Entra para desbloquear tu regalo y no se pierda", "notification.category.reward", 1h, NotificationRepeat::None},
      {&NotificationsManager::ScheduleTournament, "El torneo finalizará pronto!", "Casi termina",
       "Entra para terminar el torneo y ganar la recompensa mayor", "notification_category_tournament", 30min,
       NotificationRepeat::None},
      {&NotificationsManager::ScheduleOffers, "Ofertas Flash!", "Hay nuevas ofertas en la tienda",
       "Entra para comprar una oferta de caracoles, poder, skins", "notification.category.offer", 30min,
       NotificationRepeat::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    (m->*c.op)();
    // The start has already scheduled a weekly reminder, so the list is not empty before the loop.
    // The last entry is the one this round's call has just added.
    const auto& s = notifications.scheduled.back();
    EXPECT_EQ(s.content,
              (NotificationContent{c.title, c.subtitle, c.body, c.category, "ic_stat_logo", "ic_stat_logo", 1}));
    EXPECT_EQ(s.delay, c.delay);
    EXPECT_EQ(s.repeat, c.repeat);
  }
  // Each one-time call schedules one more; the weekly one replaces its pending self.
  m->ScheduleOffers();
  m->ScheduleWeekReminder();
  // One weekly, one reward, one tournament and two offers make five. The weekly reminder was
  // scheduled three times, counting the start, but holds one place.
  EXPECT_EQ(notifications.pending.size(), 5u);
}

TEST_F(NotificationsTest, EveryStartBeforeTheTutorialLeavesOneWeeklyReminderPendingAndNoneAfterIt) {
  // Each start schedules the weekly reminder again under the same id. Three starts therefore give
  // three schedule calls but one pending entry.
  for (int start = 0; start < 3; ++start) Start();
  EXPECT_EQ(notifications.scheduled.size(), 3u);
  ASSERT_EQ(notifications.pending.size(), 1u);
  EXPECT_EQ(notifications.pending[0].id, NotificationsManager::kWeekReminderId);

  // The next Start discards this manager, so the completed tutorial must reach the new one through
  // the save game.
  GameDataManager::Instance()->UpdateTutorial(true);
  Start();
  EXPECT_EQ(notifications.scheduled.size(), 3u) << "no new weekly reminder once the tutorial is completed";
  EXPECT_EQ(notifications.pending.size(), 1u) << "the pending one stays";
}

TEST_F(NotificationsTest, OnlyALocalNotificationWithAnActionIdLoadsTheSplashScreen) {
  Start();
  // The local flag picks which of the double's two open calls is used. The lines are the exact log
  // expected, and loads tells whether a scene load must be pending afterwards.
  struct Case {
    bool local;
    std::optional<std::string> action;
    bool foreground;
    std::vector<std::string> lines;
    bool loads;
  };
  // An empty action id behaves like an absent one: no id line and no load. A remote notification
  // with an id still logs it but loads nothing.
  const Case cases[] = {
      {true, "open_reward", true, {"Action ID: open_reward", "Is app in foreground: True"}, true},
      {true, "", false, {"Is app in foreground: False"}, false},
      {true, std::nullopt, true, {"Is app in foreground: True"}, false},
      {false, "open_reward", false, {"Action ID: open_reward", "Is app in foreground: False"}, false},
  };
  for (const Case& c : cases) {
    std::string trace = c.local ? "local " : "remote ";
    SCOPED_TRACE(trace.append(c.action.value_or("(none)")));
    // The step lets a load requested by the previous case finish. Without it the first case's load
    // could still be pending when the second expects none. The log is cleared after the step so
    // that only the opened handler's lines are compared.
    rt->Step();
    log.Clear();
    OpenedNotification n{"n1", c.action, c.foreground, {}};
    if (c.local)
      notifications.OpenLocal(n);
    else
      notifications.OpenRemote(n);
    EXPECT_EQ(log.Lines(), c.lines);
    EXPECT_EQ(rt->engine.SceneLoadPending(), c.loads);
  }
  // Handlers are registered only while the manager is enabled.
  rt->Step();
  NotificationsManager::Instance()->SetEnabled(false);
  log.Clear();
  // The same notification as the first case, which logged two lines and loaded a scene while the
  // manager was enabled.
  notifications.OpenLocal({"n1", "open_reward", true, {}});
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(NotificationsTest, ThePendingReportKeepsTheLastLineWithSlashNSeparatorsAndAnEmptyListChangesNothing) {
  auto* m = Start();
  // The report takes two steps: this call asks for the list, and the lines appear when the double
  // answers. The log is cleared in between, so only the answer is compared.
  m->GetPendingLocalNotifications();
  log.Clear();
  notifications.AnswerPending(
      {{"n1", {"Uno", "", "Cuerpo uno", "", "", "", 1}}, {"n2", {"Dos", "", "Cuerpo dos", "", "", "", 1}}});
  // The separator is the two characters slash and n, not a line break, and the text ends with one
  // as well.
  const std::string second = "Notification request ID: n2/nNotification title: Dos/nNotification body: Cuerpo dos/n";
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{
                "Notification request ID: n1/nNotification title: Uno/nNotification body: Cuerpo uno/n", second}));
  // Each entry replaces the field instead of being added to it, so after n1 and n2 only the text
  // of n2 is left.
  EXPECT_EQ(m->pendingNotifications, second);

  m->GetPendingLocalNotifications();
  log.Clear();
  // With no entries there is nothing to log and nothing to overwrite the field, so the text from
  // the earlier answer remains.
  notifications.AnswerPending({});
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(m->pendingNotifications, second);
}

}  // namespace
