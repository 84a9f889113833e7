// A notification server that takes calls and never answers, on a private session bus: the app's
// frame loop never waits for it, and the due reminder stays scheduled for a later attempt.
#include <chrono>

#include "app_fixture.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "platform/notifications/desktop/notification_schedule.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"
#include "support/notification_server.h"

namespace {

// Leaves an overdue reminder in the data folder, starts the app on it and times every frame while
// the server keeps the call unanswered. The first block writes the schedule and closes its store
// before the app's backends open the same folder. The script then waits past the point where the
// call is given up, and the test expects one call, one log line and no frame as long as a second.
TEST(SilentNotificationServerApp, FramesKeepComingWhileADueReminderWaitsForAnAnswerThatNeverComes) {
  NotificationServer server(NotificationServer::Kind::Silent);
  ASSERT_TRUE(server.Ready()) << "the silent server did not start (python3-dbus, python3-gi)";
  TempDir temp;
  const auto dataDir = temp.path() / "data";
  {
    SqliteSaveGameStore store(SqliteSaveGameStore::FileInFolder(dataDir));
    NotificationSchedule schedule(store, "notifschedule");
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // Due a minute ago and not repeating, so the app finds it overdue as soon as it starts.
    schedule.Add(
        {"¡Regalo Gratis!", "¡Un regalo está disponible ahora!", "Entra para desbloquear tu regalo y no se pierda",
         "notification.category.reward", "ic_stat_logo", "ic_stat_logo", 1},
        now.count() - 60, NotificationRepeat::None, "due");
  }
  LogCapture log;
  {
    auto backends = MakeHeadlessBackends(dataDir);
    TestRuntime rt;
    PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
    // The longest single step so far, in seconds, taken with the steady clock so that a change of
    // the system time cannot distort it.
    double longest = 0;
    ScriptDriver driver(rt.engine, [&] {
      auto start = std::chrono::steady_clock::now();
      rt.Step();
      longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    });
    RegisterAllComponents();
    // Long enough for the call to be given up (2 s).
    EXPECT_EQ(RunScript(driver,
                        "scene 3-mainmenu-screen\nwait 3\ncall @NotificationsManager.GetPendingLocalNotifications\n"
                        "frames 2\nprint @NotificationsManager.pendingNotifications\n",
                        "silent server"),
              "@NotificationsManager.pendingNotifications=Notification request ID: week_reminder/nNotification title: "
              "¡Reto Quimbaro!/nNotification body: Entra para retar a tus amigos con el juego de mesa/n\n")
        << "the due one first, then the first start's weekly reminder";
    EXPECT_EQ(server.SilentNotifyCalls(), 1);
    EXPECT_EQ(log.Count("Notifications: no notification server ("), 1);
    // A frame that waited for the call would last about the 2 seconds until it is given up, so a
    // limit of 1 tells the two apart and leaves room for slow scene loads.
    EXPECT_LT(longest, 1.0) << "a frame waited for the notification server";
    rt.engine.LoadSceneNow("1-splash-screen");
  }
  // The queue is not part of the runtime or the backends, so whatever is still in it would outlive
  // them and could run in a later test.
  MainQueue::Clear();
}

}  // namespace
