#include "platform/notifications/desktop/notification_schedule.h"

#include <algorithm>
#include <deque>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace {

// Numbers beyond this are not ones the app gave; new ids start again from 1 there (skipping those
// still pending), far before any arithmetic on them could overflow.
constexpr std::int64_t kMaxNumber = std::int64_t{1} << 50;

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

ISaveGameStore::Bytes Encoded(const nlohmann::json& j) { return nlohmann::json::to_cbor(j); }

// One entry, or nothing when a column is missing or of the wrong kind. A due time out of range is
// taken as the nearest one the schedule accepts.
std::optional<ScheduledNotification> EntryFrom(const nlohmann::json& j) {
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
    const auto& badge = j.at("badge");
    if (!badge.is_number_integer()) return std::nullopt;
    c.badge = badge.is_number_unsigned() && badge.get<std::uint64_t>() > std::numeric_limits<int>::max()
                  ? std::numeric_limits<int>::max()
                  : static_cast<int>(std::clamp<std::int64_t>(
                        badge.get<std::int64_t>(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const auto& due = j.at("dueAt");
    if (!due.is_number_integer()) return std::nullopt;
    const bool huge =
        due.is_number_unsigned() && due.get<std::uint64_t>() > std::uint64_t{NotificationSchedule::kLatestDue};
    const std::int64_t raw = huge ? NotificationSchedule::kLatestDue + 1 : due.get<std::int64_t>();
    e.dueAt = std::clamp(raw, NotificationSchedule::kEarliestDue, NotificationSchedule::kLatestDue);
    if (e.dueAt != raw)
      Log::Warning("Notifications: a stored reminder's due time was out of range and was clamped: " +
                   Log::Escape(e.id));
    auto repeat = RepeatFromName(j.at("repeat").get<std::string>());
    if (!repeat || e.id.empty()) return std::nullopt;
    e.repeat = *repeat;
    return e;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::string Shown(const nlohmann::json& row) {
  return row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads the head record without building it whole: its number, its ids and, in the older form, its
// notifications, of which only the last kMaxEntries are kept (a stored list may be huge).
class HeadReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::optional<std::int64_t> nextNumber;
  std::vector<std::string> ids;
  bool older = false;
  std::deque<nlohmann::json> rows;  // of the older form
  std::size_t dropped = 0;          // of the older form, over the limit

  bool null() override { return Value(nullptr); }
  bool boolean(bool v) override { return Value(v); }
  bool number_integer(number_integer_t v) override {
    if (depth_ == 1 && key_ == "nextNumber") nextNumber = v;
    return Value(v);
  }
  bool number_unsigned(number_unsigned_t v) override {
    if (depth_ == 1 && key_ == "nextNumber")
      nextNumber = v > static_cast<std::uint64_t>(kMaxNumber) ? kMaxNumber : static_cast<std::int64_t>(v);
    return Value(v);
  }
  bool number_float(number_float_t v, const string_t&) override { return Value(v); }
  bool string(string_t& v) override {
    if (depth_ == 2 && key_ == "ids" && inList_) ids.push_back(v);
    return Value(v);
  }
  bool binary(binary_t&) override { return Value(nullptr); }
  bool key(string_t& k) override {
    if (depth_ == 1) key_ = k;
    if (depth_ == 3 && row_) rowKey_ = k;
    return true;
  }
  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 3 && inList_ && key_ == "notifications") {
      // Of a list that says its length, the rows before the last kMaxEntries are not even built.
      if (listLength_ != kUnknown && listLength_ > NotificationSchedule::kMaxEntries &&
          rowIndex_++ < listLength_ - NotificationSchedule::kMaxEntries)
        ++dropped;
      else
        row_ = nlohmann::json::object();
    }
    return Deeper();
  }
  bool end_object() override {
    if (depth_ == 3 && row_) Row();
    --depth_;
    return true;
  }
  bool start_array(std::size_t elements) override {
    ++depth_;
    if (depth_ == 1) return false;  // not a record
    if (depth_ == 2) {
      inList_ = true;
      if (key_ == "notifications") {
        older = true;
        listLength_ = elements;
      }
    }
    return Deeper();
  }
  bool end_array() override {
    if (depth_ == 2) inList_ = false;
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override { return false; }

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

  // A row holds plain values only; anything nested makes it unreadable.
  bool Deeper() {
    if (depth_ > 3 && row_) *row_ = nullptr;
    return depth_ <= 8;
  }
  template <class V>
  bool Value(V&& v) {
    if (depth_ == 0) return false;  // not a record
    if (depth_ == 3 && row_ && row_->is_object()) (*row_)[rowKey_] = std::forward<V>(v);
    return true;
  }
  void Row() {
    rows.push_back(std::move(*row_));
    row_.reset();
    if (rows.size() > NotificationSchedule::kMaxEntries) {
      rows.pop_front();
      ++dropped;
    }
  }
  int depth_ = 0;
  std::string key_;
  std::string rowKey_;
  bool inList_ = false;
  std::size_t listLength_ = kUnknown;
  std::size_t rowIndex_ = 0;
  std::optional<nlohmann::json> row_;
};

}  // namespace

NotificationSchedule::NotificationSchedule(ISaveGameStore& store, std::string identifier)
    : store_(store), identifier_(std::move(identifier)) {
  auto bytes = store_.Read(identifier_);
  if (!bytes) return;
  HeadReader head;
  bool read = false;
  try {
    read = nlohmann::json::sax_parse(*bytes, &head, nlohmann::json::input_format_t::cbor, /*strict=*/true);
  } catch (const nlohmann::json::exception&) {
  }
  if (!read) {
    // The store sets the unreadable record aside with its own line.
    (void)store_.Load<nlohmann::json>(identifier_);
    return;
  }
  if (head.nextNumber) nextNumber_ = std::clamp<std::int64_t>(*head.nextNumber, 1, kMaxNumber);

  std::vector<ISaveGameStore::Change> changes;
  bool rewrite = false;
  auto take = [&](const nlohmann::json& row, const std::string& id) {
    auto e = EntryFrom(row);
    if (!e || (!id.empty() && e->id != id)) {
      // One damaged row costs that row only.
      Log::Warning("Notifications: a stored reminder is unreadable and was dropped: " + Shown(row));
      if (!id.empty()) changes.push_back({RowId(id), std::nullopt});
      rewrite = true;
      return;
    }
    // The same id twice: the later one holds.
    if (std::find(added_.begin(), added_.end(), e->id) != added_.end()) {
      std::erase(added_, e->id);
      std::erase_if(entries_, [&](const auto& x) { return x.id == e->id; });
      rewrite = true;
    }
    added_.push_back(e->id);
    entries_.push_back(std::move(*e));
  };

  if (head.older) {
    // The older form: every notification in the head. Moved to a record each, in one batch.
    for (const auto& row : head.rows) take(row, "");
    for (const auto& e : entries_) changes.push_back({RowId(e.id), Encoded(EntryJson(e))});
    rewrite = true;
    if (head.dropped)
      Log::Warning("Notifications: " + std::to_string(head.dropped) + " stored reminders over the limit of " +
                   std::to_string(kMaxEntries) + " were dropped, the oldest first");
  } else {
    std::size_t over = head.ids.size() > kMaxEntries ? head.ids.size() - kMaxEntries : 0;
    for (std::size_t i = 0; i < over; ++i) changes.push_back({RowId(head.ids[i]), std::nullopt});
    if (over) {
      rewrite = true;
      Log::Warning("Notifications: " + std::to_string(over) + " stored reminders over the limit of " +
                   std::to_string(kMaxEntries) + " were dropped, the oldest first");
    }
    for (std::size_t i = over; i < head.ids.size(); ++i) {
      const std::string& id = head.ids[i];
      if (auto row = store_.Load<nlohmann::json>(RowId(id)))
        take(*row, id);
      else
        take(nlohmann::json{{"id", id}}, id);
    }
  }
  Sort();
  if (rewrite) {
    changes.push_back(Head());
    store_.WriteAll(changes);
  }
}

ISaveGameStore::Change NotificationSchedule::Head() const {
  return {identifier_, Encoded(nlohmann::json{{"nextNumber", nextNumber_}, {"ids", added_}})};
}

std::string NotificationSchedule::NewId() {
  // Numbers are never reused while their reminder is pending, so an old id never names a newer one.
  std::string id;
  do {
    if (nextNumber_ >= kMaxNumber) nextNumber_ = 1;
    id = std::string("n").append(std::to_string(nextNumber_++));
  } while (std::find(added_.begin(), added_.end(), id) != added_.end());
  return id;
}

std::string NotificationSchedule::Add(const NotificationContent& content, std::int64_t dueAt, NotificationRepeat repeat,
                                      const std::string& id) {
  std::string assigned = id.empty() ? NewId() : id;
  std::erase_if(entries_, [&](const ScheduledNotification& e) { return e.id == assigned; });
  std::erase(added_, assigned);
  ScheduledNotification entry{assigned, content, std::clamp(dueAt, kEarliestDue, kLatestDue), repeat};
  std::vector<ISaveGameStore::Change> changes = {{RowId(assigned), Encoded(EntryJson(entry))}};
  entries_.push_back(std::move(entry));
  added_.push_back(assigned);
  while (added_.size() > kMaxEntries) {
    std::string oldest = added_.front();
    added_.erase(added_.begin());
    std::erase_if(entries_, [&](const ScheduledNotification& e) { return e.id == oldest; });
    changes.push_back({RowId(oldest), std::nullopt});
  }
  changes.push_back(Head());
  Sort();
  // A failed write is logged and kept by the store; the schedule stays in memory for this run.
  store_.WriteAll(changes);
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
  now = std::clamp(now, kEarliestDue, kLatestDue);
  std::vector<ISaveGameStore::Change> changes;
  if (every <= 0) {
    entries_.erase(it);
    std::erase(added_, id);
    changes = {{RowId(id), std::nullopt}, Head()};
  } else {
    if (it->dueAt <= now) {
      // Due times are within the accepted range, so neither the gap nor the step can overflow.
      std::int64_t missed = (now - it->dueAt) / every + 1;
      it->dueAt = std::min(it->dueAt + missed * every, kLatestDue);
    }
    changes = {{RowId(id), Encoded(EntryJson(*it))}};
  }
  Sort();
  store_.WriteAll(changes);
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
