#pragma once
// Test double of the local notifications: records categories and schedules, keeps pending-list
// requests until the test answers them, and raises opened events when the test asks.
#include <string>
#include <utility>
#include <vector>

#include "platform/notifications/notifications.h"

class RecordingNotifications : public INotifications {
 public:
  struct Scheduled {
    std::string id;
    NotificationContent content;
    std::chrono::seconds delay{0};
    NotificationRepeat repeat = NotificationRepeat::None;
  };

  int initializations = 0;
  std::vector<NotificationCategory> categories;
  std::vector<Scheduled> scheduled;  // every call, in order
  std::vector<Scheduled> pending;    // what is pending now (a repeated id replaced)
  std::vector<std::function<void(std::vector<PendingNotificationRequest>)>> pendingQueries;

  void Initialize(const std::vector<NotificationCategory>& given) override {
    ++initializations;
    categories = given;
  }
  bool IsInitialized() const override { return initializations > 0; }
  std::string Schedule(const NotificationContent& content, std::chrono::seconds delay, NotificationRepeat repeat,
                       const std::string& id) override {
    std::string assigned = id.empty() ? std::string("n").append(std::to_string(++counter_)) : id;
    std::erase_if(pending, [&](const Scheduled& s) { return s.id == assigned; });
    scheduled.push_back({assigned, content, delay, repeat});
    pending.push_back(scheduled.back());
    return assigned;
  }
  void GetPendingLocalNotifications(std::function<void(std::vector<PendingNotificationRequest>)> answer) override {
    pendingQueries.push_back(std::move(answer));
  }

  // Answers every query asked so far with this list.
  void AnswerPending(const std::vector<PendingNotificationRequest>& list) {
    auto queries = std::move(pendingQueries);
    pendingQueries.clear();
    for (auto& q : queries) q(list);
  }
  void OpenLocal(const OpenedNotification& n) { OnLocalNotificationOpened.Invoke(n); }
  void OpenRemote(const OpenedNotification& n) { OnRemoteNotificationOpened.Invoke(n); }

 private:
  int counter_ = 0;
};
