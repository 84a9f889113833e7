/*
 * Holds the reminders in memory, sorted by due time, and mirrors them to the save-game store. The
 * constructor loads and sorts the stored rows; Add and Delivered each change the list, sort it
 * again and write the whole record back. Due and NextDue rely on that order and never write.
 */
#include "platform/notifications/desktop/notification_schedule.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/savegame/save_game_store.h"

namespace {

// The keys must match those EntryFrom reads. It requires each of them, so a key added or renamed
// here makes rows stored earlier unreadable. The repeat is stored by name, so reordering the enum
// does not change saved data.
nlohmann::json EntryJson(const ScheduledNotification& e) {
  const NotificationContent& c = e.content;
  return {{"id", e.id},
          {"title", c.title},
          {"subtitle", c.subtitle},
          {"body", c.body},
          {"categoryId", c.categoryId},
          {"smallIcon", c.smallIcon},
          {"largeIcon", c.largeIcon},
          {"badge", c.badge},
          {"dueAt", e.dueAt},
          {"repeat", RepeatName(e.repeat)}};
}

// One entry, or nothing when a column is missing or of the wrong kind.
std::optional<ScheduledNotification> EntryFrom(const nlohmann::json& j) {
  // at() throws for a missing key and get() for a wrong type; both derive from the exception
  // caught below.
  try {
    ScheduledNotification e;
    e.id = j.at("id").get<std::string>();
    NotificationContent& c = e.content;
    c.title = j.at("title").get<std::string>();
    c.subtitle = j.at("subtitle").get<std::string>();
    c.body = j.at("body").get<std::string>();
    c.categoryId = j.at("categoryId").get<std::string>();
    c.smallIcon = j.at("smallIcon").get<std::string>();
    c.largeIcon = j.at("largeIcon").get<std::string>();
    c.badge = j.at("badge").get<int>();
    e.dueAt = j.at("dueAt").get<std::int64_t>();
    auto repeat = RepeatFromName(j.at("repeat").get<std::string>());
    // An empty id is refused because Add takes it as a request for a new one.
    if (!repeat || e.id.empty()) return std::nullopt;
    e.repeat = *repeat;
    return e;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

NotificationSchedule::NotificationSchedule(ISaveGameStore& store, std::string identifier)
    : store_(store), identifier_(std::move(identifier)) {
  auto stored = store_.Load<nlohmann::json>(identifier_);
  if (!stored) return;
  // A stored 0 or negative number becomes 1. Without a usable number counting starts at 1, and Add
  // skips ids still pending.
  if (auto n = stored->find("nextNumber"); n != stored->end() && n->is_number_integer())
    nextNumber_ = std::max<std::int64_t>(1, n->get<std::int64_t>());
  auto list = stored->find("notifications");
  if (list == stored->end() || !list->is_array()) return;
  for (const auto& row : *list) {
    if (auto e = EntryFrom(row)) {
      entries_.push_back(std::move(*e));
    } else {
      // One damaged row costs that row only.
      Log::Warning("Notifications: a stored reminder is unreadable and was dropped: " + row.dump());
    }
  }
  Sort();
}

std::string NotificationSchedule::Add(const NotificationContent& content, std::int64_t dueAt, NotificationRepeat repeat,
                                      const std::string& id) {
  std::string assigned = id;
  if (assigned.empty()) {
    // Numbers are never reused, so an old id can never name a newer reminder.
    do {
      // With nextNumber_ at 5 and a caller's own "n5" pending, the loop passes over it, assigns
      // "n6" and leaves the counter at 7.
      assigned = "n" + std::to_string(nextNumber_++);
    } while (std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.id == assigned; }));
  }
  // A replaced reminder loses its old place: it now comes after others with the same due time.
  std::erase_if(entries_, [&](const ScheduledNotification& e) { return e.id == assigned; });
  entries_.push_back({assigned, content, dueAt, repeat});
  Sort();
  Store();
  return assigned;
}

// An entry due exactly at now is included. The result is a copy, so the caller can call Delivered
// while walking it.
std::vector<ScheduledNotification> NotificationSchedule::Due(std::int64_t now) const {
  std::vector<ScheduledNotification> due;
  for (const auto& e : entries_)
    if (e.dueAt <= now) due.push_back(e);
  return due;
}

void NotificationSchedule::Delivered(const std::string& id, std::int64_t now) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.id == id; });
  if (it == entries_.end()) return;
  std::int64_t every = RepeatLength(it->repeat).count();
  // A zero length means no repeat. A repeating entry that is not due yet keeps its time.
  if (every <= 0) {
    entries_.erase(it);
  } else if (it->dueAt <= now) {
    // Whole intervals needed to get strictly past now. Due at 1000, every 60, now 1130: 130 / 60 +
    // 1 = 3, so the next is 1180. At exactly 1060 it is 2, giving 1120 and not 1060 again.
    std::int64_t missed = (now - it->dueAt) / every + 1;
    it->dueAt += missed * every;
  }
  Sort();
  Store();
}

std::optional<std::int64_t> NotificationSchedule::NextDue() const {
  if (entries_.empty()) return std::nullopt;
  // The front is the soonest because each change to the list ends in Sort.
  return entries_.front().dueAt;
}

void NotificationSchedule::Sort() {
  // Stable, so reminders due at the same second keep the order they were added in.
  std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.dueAt < b.dueAt; });
}

// The counter is saved along with the list so that numbering continues after a restart.
void NotificationSchedule::Store() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& e : entries_) list.push_back(EntryJson(e));
  // A failed write is logged by the store; the schedule stays in memory for this run.
  store_.Save(identifier_, nlohmann::json{{"nextNumber", nextNumber_}, {"notifications", std::move(list)}});
}
