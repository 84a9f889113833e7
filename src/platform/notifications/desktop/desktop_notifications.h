#pragma once
// Local notifications on the desktop: a schedule of our own in the save-game store (it outlasts the
// run), delivered while the app runs through the desktop's notification server over D-Bus. Every
// D-Bus call is asynchronous with a short timeout, on the GLib main context that Poll iterates from
// the main loop, so neither a missing nor a silent server ever holds a frame, and the answers and
// opened notifications reach the app on the main loop without a thread of ours. While the server
// is missing or does not answer, delivery is tried again later, waiting longer after each failure,
// and the schedule is kept. The store must outlive this; one instance at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/event_sources.h"
#include "platform/notifications/desktop/notification_schedule.h"
#include "platform/notifications/notifications.h"

class ISaveGameStore;
struct _GAsyncResult;     // NOLINT(bugprone-reserved-identifier): GLib's own names
struct _GCancellable;     // NOLINT(bugprone-reserved-identifier)
struct _GDBusConnection;  // NOLINT(bugprone-reserved-identifier)
struct _GObject;          // NOLINT(bugprone-reserved-identifier)
struct _GVariant;         // NOLINT(bugprone-reserved-identifier)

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
  // Seconds before the first new attempt after a failed delivery; doubled after each further
  // failure up to maxRetrySeconds, and back to this once the server answers.
  std::int64_t retrySeconds = 60;
  std::int64_t maxRetrySeconds = 3600;
  // How long a call waits for the server's answer before it counts as failed.
  int callTimeoutMs = 2000;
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

  // Sends what is due, then serves the D-Bus answers and signals that arrived. Never waits.
  void Poll() override;
  std::vector<int> WakeFds() const override { return wakeFds_; }
  std::optional<double> SecondsUntilDue() const override;

  const NotificationSchedule& schedule() const { return schedule_; }
  // Calls sent and not yet answered (nor timed out).
  int CallsInFlight() const { return static_cast<int>(sending_.size()); }

 private:
  // What an answer needs once it comes back; the link reads null once this is gone.
  struct Link {
    DesktopNotifications* owner = nullptr;
    int inFlight = 0;
  };
  struct Call {
    std::shared_ptr<Link> link;
    ScheduledNotification entry;
    std::uint64_t round = 0;
  };

  void Connect();
  void Disconnect();
  void DeliverDue();
  void Send(const ScheduledNotification& entry);
  void Answered(const Call& call, std::uint32_t serverId);
  void Failed(std::uint64_t round, const std::string& why);
  void Subscribe();
  void Signal(const std::string& name, _GVariant* parameters);
  const NotificationCategory* Category(const std::string& id) const;
  std::string IconPath(const std::string& name) const;
  void IterateMainContext();
  static void OnBus(_GObject* source, _GAsyncResult* result, void* data);
  static void OnNotifyAnswer(_GObject* source, _GAsyncResult* result, void* data);

  DesktopNotificationOptions options_;
  NotificationSchedule schedule_;
  std::vector<NotificationCategory> categories_;
  bool initialized_ = false;
  enum class Bus { None, Connecting, Ready } bus_ = Bus::None;
  _GDBusConnection* connection_ = nullptr;
  _GCancellable* cancellable_ = nullptr;
  std::shared_ptr<Link> link_;
  unsigned actionSubscription_ = 0;
  unsigned closedSubscription_ = 0;
  // Failures in a row; attempts wait until retryAt_ while there are any.
  int failures_ = 0;
  std::int64_t retryAt_ = 0;
  std::uint64_t round_ = 0;
  std::uint64_t failedRound_ = 0;
  std::set<std::string> sending_;                         // ids with a call in flight
  std::map<std::uint32_t, ScheduledNotification> shown_;  // on screen, by the server's number
  std::vector<int> wakeFds_;
  int glibTimeoutMs_ = -1;
};
