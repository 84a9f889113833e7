#pragma once
// Local notifications on the desktop: a schedule of our own in the save-game store (it outlasts the
// run), delivered while the app runs through the desktop's notification server (libnotify over
// D-Bus). The GLib main context that carries the server's answers is iterated from the main loop
// as an event source, so opened notifications reach the app on the main loop and need no thread.
// Without a notification server, delivery is retried now and then and the schedule is kept. The
// store must outlive this; one instance at a time (libnotify is process-wide).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/event_sources.h"
#include "platform/notifications/desktop/notification_schedule.h"
#include "platform/notifications/notifications.h"

class ISaveGameStore;
struct _NotifyNotification;  // NOLINT(bugprone-reserved-identifier): libnotify's own name

struct DesktopNotificationOptions {
  std::string appName = "Quimbaro";
  // Where icon resources are: "ic_stat_logo" is iconFolder/ic_stat_logo.png.
  std::filesystem::path iconFolder;
  // Wall-clock seconds since the epoch (due times survive restarts).
  std::function<std::int64_t()> now;
  // Whether the app's window has the player's attention; true when not given.
  std::function<bool()> isForeground;
  // The save-game identifier of the schedule.
  std::string identifier = "notifschedule";
  // Seconds between delivery attempts while no notification server answers.
  std::int64_t retrySeconds = 60;
};

class DesktopNotifications : public INotifications, public EventSource {
 public:
  DesktopNotifications(ISaveGameStore& store, DesktopNotificationOptions options);
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void Initialize(const std::vector<NotificationCategory>& categories) override;
  bool IsInitialized() const override { return initialized_; }
  std::string Schedule(const NotificationContent& content, std::chrono::seconds delay, NotificationRepeat repeat,
                       const std::string& id) override;
  void GetPendingLocalNotifications(std::function<void(std::vector<PendingNotificationRequest>)> answer) override;

  // Delivers what is due, then serves the D-Bus answers (opened notifications) that arrived.
  void Poll() override;
  std::vector<int> WakeFds() const override { return wakeFds_; }
  std::optional<double> SecondsUntilDue() const override;

  const NotificationSchedule& schedule() const { return schedule_; }

 private:
  struct Shown {
    DesktopNotifications* owner;
    ScheduledNotification entry;
  };
  void DeliverDue();
  bool Show(const ScheduledNotification& entry, std::string* error);
  const NotificationCategory* Category(const std::string& id) const;
  std::string IconPath(const std::string& name) const;
  void IterateMainContext();
  static void OnAction(_NotifyNotification* n, char* action, void* data);
  static void OnClosed(_NotifyNotification* n, void* data);

  DesktopNotificationOptions options_;
  NotificationSchedule schedule_;
  std::vector<NotificationCategory> categories_;
  bool initialized_ = false;
  bool serverMissing_ = false;
  std::int64_t retryAt_ = 0;
  std::map<_NotifyNotification*, std::unique_ptr<Shown>> shown_;  // on screen: ours until closed
  std::vector<int> wakeFds_;
  int glibTimeoutMs_ = -1;
};
