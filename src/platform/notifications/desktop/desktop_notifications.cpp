/*
 * Delivers stored reminders as desktop notifications over the D-Bus session bus and reports the
 * ones the player opens. Schedule only records an entry; Poll looks for due ones, connects when
 * the first is found, sends them on a later pass once the bus is ready, then runs GLib's main
 * context without blocking, where answers and signals arrive. An entry is marked delivered only
 * after the server answers, so a failure leaves it scheduled for a retry after a growing wait.
 * Pending calls share a Link whose owner is cleared on destruction, so a late answer finds no
 * instance to touch.
 */
#include "platform/notifications/desktop/desktop_notifications.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/translation.h"

namespace {

// Whole seconds of wall-clock time since the Unix epoch, so due times kept in the store still
// compare correctly after a restart; a steady clock would not allow that.
std::int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// A plain tap on the notification; it carries no action of the category.
constexpr const char* kDefaultAction = "default";

// How long a closing instance lets cancelled calls come back, so none is left to a context nobody
// iterates any more.
constexpr auto kCancelGrace = std::chrono::milliseconds(500);

std::string ErrorText(GError* error) { return error && error->message ? error->message : "unknown error"; }

}  // namespace

// Only the schedule and the shared link are set up here; the bus is left alone. A clock given in
// the options is kept, otherwise SystemNow is used, and every due and retry time is measured with
// it.
DesktopNotifications::DesktopNotifications(ISaveGameStore& store, DesktopNotificationOptions options)
    : options_(std::move(options)),
      schedule_(store, options_.identifier),
      cancellable_(g_cancellable_new()),
      link_(std::make_shared<Link>(Link{this, 0})) {
  if (!options_.now) options_.now = SystemNow;
  EventSources::Add(this);
}

DesktopNotifications::~DesktopNotifications() {
  EventSources::Remove(this);
  // Cleared before the cancel, so callbacks served by the loop below see no owner and only release
  // what they hold. Each callback lowers inFlight, which ends the loop early once all have come
  // back.
  link_->owner = nullptr;
  g_cancellable_cancel(cancellable_);
  // The cancelled calls answer through the main context: served here, with a limit.
  auto end = std::chrono::steady_clock::now() + kCancelGrace;
  while (link_->inFlight > 0 && std::chrono::steady_clock::now() < end) {
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Disconnect();
  g_object_unref(cancellable_);
}

void DesktopNotifications::Initialize(const std::vector<NotificationCategory>& categories) {
  categories_ = categories;
  // The bus is reached once something is due: a desktop without one costs nothing before that.
  initialized_ = true;
}

// The callback gets its own heap-allocated shared_ptr to the link, so the link outlives this
// object if the answer comes late. The Connecting state keeps DeliverDue from starting a second
// connection meanwhile.
void DesktopNotifications::Connect() {
  bus_ = Bus::Connecting;
  ++link_->inFlight;
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_, &DesktopNotifications::OnBus, new std::shared_ptr<Link>(link_));
}

void DesktopNotifications::OnBus(GObject*, GAsyncResult* result, void* data) {
  // Takes back ownership of the pointer made in Connect, so each return path frees it.
  std::unique_ptr<std::shared_ptr<Link>> link(static_cast<std::shared_ptr<Link>*>(data));
  --(*link)->inFlight;
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_finish(result, &error);
  DesktopNotifications* self = (*link)->owner;
  if (!self) {
    if (connection) g_object_unref(connection);
    if (error) g_error_free(error);
    return;
  }
  if (!connection) {
    // Back to None, so the next attempt that the retry time allows connects again.
    self->bus_ = Bus::None;
    self->Failed(self->round_, ErrorText(error));
    g_error_free(error);
    return;
  }
  // A session bus that goes away must not end the app (GLib's default for it).
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  self->connection_ = connection;
  // Nothing is sent from here: the entries are still due, and the next Poll finds the bus Ready
  // and sends them.
  self->bus_ = Bus::Ready;
  self->Subscribe();
}

// Subscriptions are removed while the connection is still held, since they carry a raw pointer to
// this object. The None state makes the next due entry open a new connection, and shown_ is
// emptied because signals for those ids are no longer listened for.
void DesktopNotifications::Disconnect() {
  if (!connection_) return;
  g_dbus_connection_signal_unsubscribe(connection_, actionSubscription_);
  g_dbus_connection_signal_unsubscribe(connection_, closedSubscription_);
  actionSubscription_ = closedSubscription_ = 0;
  g_object_unref(connection_);
  connection_ = nullptr;
  bus_ = Bus::None;
  shown_.clear();
}

void DesktopNotifications::Subscribe() {
  auto handler = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                    GVariant* parameters,
                    gpointer data) { static_cast<DesktopNotifications*>(data)->Signal(signal, parameters); };
  // Only the notification server's own signals: the bus matches the sender for us.
  actionSubscription_ = g_dbus_connection_signal_subscribe(connection_, kService, kInterface, "ActionInvoked", kPath,
                                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, handler, this, nullptr);
  closedSubscription_ =
      g_dbus_connection_signal_subscribe(connection_, kService, kInterface, "NotificationClosed", kPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, handler, this, nullptr);
}

// Turns the delay into an absolute due time: at 1000 with a delay of 60 s the entry is due at
// 1060.
std::string DesktopNotifications::Schedule(const NotificationContent& content, std::chrono::seconds delay,
                                           NotificationRepeat repeat, const std::string& id) {
  return schedule_.Add(content, options_.now() + delay.count(), repeat, id);
}

void DesktopNotifications::GetPendingLocalNotifications(
    std::function<void(std::vector<PendingNotificationRequest>)> answer) {
  // The list is built now, so changes to the schedule made before the answer runs do not show in
  // it.
  std::vector<PendingNotificationRequest> list;
  for (const auto& e : schedule_.Entries()) list.push_back({e.id, e.content});
  MainQueue::Post([answer = std::move(answer), list = std::move(list)] { answer(list); });
}

void DesktopNotifications::Poll() {
  if (initialized_) DeliverDue();
  IterateMainContext();
}

// Seconds the caller may wait before the next Poll, or nothing when neither a reminder nor GLib
// sets a limit. With an entry due at 1000, a retry time of 1060 after a failure and the clock at
// 1010, the wait is 50 s; a GLib timeout of 250 ms shortens it to 0.25 s. An overdue entry gives
// 0, not a negative wait.
std::optional<double> DesktopNotifications::SecondsUntilDue() const {
  std::optional<double> due;
  if (initialized_) {
    if (auto next = schedule_.NextDue()) {
      std::int64_t at = failures_ > 0 ? std::max(*next, retryAt_) : *next;
      due = static_cast<double>(std::max<std::int64_t>(0, at - options_.now()));
    }
  }
  if (glibTimeoutMs_ >= 0) {
    double glib = glibTimeoutMs_ / 1000.0;
    if (!due || glib < *due) due = glib;
  }
  return due;
}

void DesktopNotifications::DeliverDue() {
  std::int64_t now = options_.now();
  // During the wait after a failure nothing is attempted, neither a connection nor a send.
  if (failures_ > 0 && now < retryAt_) return;
  auto due = schedule_.Due(now);
  if (due.empty()) return;
  if (bus_ == Bus::None) {
    // A connection attempt is a round of its own, so its failure is counted separately from
    // earlier ones.
    ++round_;
    Connect();
    return;
  }
  if (bus_ != Bus::Ready) return;
  bool sent = false;
  for (const auto& entry : due) {
    // An entry stays due until its answer marks it delivered, so without this check each Poll in
    // between would show it again.
    if (sending_.count(entry.id)) continue;
    // The round advances only when something is really sent, and all entries of one pass share its
    // number, which lets Failed count them as one failure.
    if (!sent) ++round_;
    sent = true;
    Send(entry);
  }
}

// The pointer leads into categories_ and is valid only until Initialize replaces the list.
const NotificationCategory* DesktopNotifications::Category(const std::string& id) const {
  for (const auto& c : categories_)
    if (c.id == id) return &c;
  return nullptr;
}

std::string DesktopNotifications::IconPath(const std::string& name) const {
  if (name.empty()) return {};
  auto file = options_.iconFolder / (name + ".png");
  // With the error code, a path that cannot be examined counts as missing instead of throwing. The
  // bare name is then passed on, which the server may look up in its icon theme.
  std::error_code ec;
  return std::filesystem::exists(file, ec) ? file.string() : name;
}

void DesktopNotifications::Send(const ScheduledNotification& entry) {
  const NotificationContent& c = entry.content;
  // What the schedule keeps is the product's text; the player reads it in the language in use.
  using Translation::Translate;
  std::string body = c.subtitle.empty() ? Translate(c.body) : Translate(c.subtitle) + "\n" + Translate(c.body);
  std::string title = Translate(c.title);
  std::string icon = IconPath(c.smallIcon);

  // Actions travel as a flat list of key and label pairs, so each key must be followed at once by
  // its label.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", Translate(N_("Abrir")).c_str());
  if (const NotificationCategory* category = Category(c.categoryId); category && !category->actionId.empty()) {
    g_variant_builder_add(&actions, "s", category->actionId.c_str());
    g_variant_builder_add(&actions, "s", Translate(category->actionTitle).c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!c.categoryId.empty())
    g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(c.categoryId.c_str()));
  // Lets the desktop tie the notification to the app's window.
  g_variant_builder_add(&hints, "{sv}", "sender-pid", g_variant_new_int64(getpid()));

  // The 0 asks for a new notification instead of replacing one, and -1 leaves the display time to
  // the server. Building the tuple also consumes both builders.
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", options_.appName.c_str(), 0u, icon.c_str(), title.c_str(),
                                       body.c_str(), &actions, &hints, -1);
  sending_.insert(entry.id);
  ++link_->inFlight;
  // The bus may start a server that is installed but not running; a slow start counts as a failure
  // and the next attempt finds it up.
  g_dbus_connection_call(connection_, kService, kPath, kInterface, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, options_.callTimeoutMs, cancellable_,
                         &DesktopNotifications::OnNotifyAnswer, new Call{link_, entry, round_});
}

void DesktopNotifications::OnNotifyAnswer(GObject* source, GAsyncResult* result, void* data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  --call->link->inFlight;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (DesktopNotifications* self = call->link->owner) {
    // Erased on success and on failure alike, so an entry that failed can be sent again on a later
    // attempt.
    self->sending_.erase(call->entry.id);
    if (reply) {
      std::uint32_t serverId = 0;
      g_variant_get(reply, "(u)", &serverId);
      self->Answered(*call, serverId);
    } else {
      if (g_dbus_connection_is_closed(self->connection_)) self->Disconnect();
      self->Failed(call->round, ErrorText(error));
    }
  }
  if (reply) g_variant_unref(reply);
  if (error) g_error_free(error);
}

// One success ends the backoff. The entry is kept under the server's id because signals name only
// that id, and the schedule may no longer hold the entry when the player taps it.
void DesktopNotifications::Answered(const Call& call, std::uint32_t serverId) {
  failures_ = 0;
  shown_[serverId] = call.entry;
  // Rescheduled under the same id while the call was out: the new one waits for its own time.
  const auto& entries = schedule_.Entries();
  auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == call.entry.id; });
  if (it != entries.end() && it->dueAt == call.entry.dueAt) schedule_.Delivered(call.entry.id, options_.now());
}

// Two calls of round 3 that both fail raise the count once: the second finds 3 already recorded
// and returns. The warning appears only for the first failure after a success, later ones log just
// the next attempt.
void DesktopNotifications::Failed(std::uint64_t round, const std::string& why) {
  // The calls of one attempt fail together; they count once.
  if (failures_ > 0 && round <= failedRound_) return;
  failedRound_ = round;
  if (failures_ == 0) Log::Warning("Notifications: no notification server (" + why + "); reminders stay scheduled");
  std::int64_t wait = options_.retrySeconds;
  // The wait doubles for each earlier failure up to the cap: with retrySeconds 30 and
  // maxRetrySeconds 300 the waits are 30, 60, 120, 240 and then 300. Stopping at the cap also
  // keeps a long outage from overflowing the number.
  for (int i = 0; i < failures_ && wait < options_.maxRetrySeconds; ++i) wait *= 2;
  wait = std::min(wait, options_.maxRetrySeconds);
  ++failures_;
  retryAt_ = options_.now() + wait;
  Log::Debug("Notifications: next delivery attempt in " + std::to_string(wait) + " s");
}

void DesktopNotifications::Signal(const std::string& name, GVariant* parameters) {
  // The type is checked before unpacking, because g_variant_get requires a format that matches the
  // value.
  if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    std::uint32_t id = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    shown_.erase(id);
    return;
  }
  if (name != "ActionInvoked" || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  std::uint32_t id = 0;
  const gchar* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  auto it = shown_.find(id);
  if (it == shown_.end()) return;  // not one of ours
  OpenedNotification opened;
  opened.id = it->second.id;
  std::string key = action ? action : "";
  // A plain tap is reported with an empty actionId, so listeners need not know the default key.
  opened.actionId = key == kDefaultAction ? std::string() : key;
  opened.isAppInForeground = options_.isForeground ? options_.isForeground() : true;
  opened.content = it->second.content;
  // Erased only after its fields were copied, as the iterator ends here. A repeated signal for the
  // same id is then ignored.
  shown_.erase(it);
  // Dismissed once opened, as phones do; no answer is awaited.
  g_dbus_connection_call(connection_, kService, kPath, kInterface, "CloseNotification", g_variant_new("(u)", id),
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, options_.callTimeoutMs, nullptr, nullptr, nullptr);
  OnLocalNotificationOpened.Invoke(opened);
}

void DesktopNotifications::IterateMainContext() {
  GMainContext* context = g_main_context_default();
  // When another thread owns the context nothing is served, and the descriptors and timeout of the
  // previous pass stay in place.
  if (!g_main_context_acquire(context)) return;
  std::vector<GPollFD> fds(8);
  gint timeout = -1;
  // Serves what is ready until nothing is, so the descriptors and the timeout are those of the wait
  // that follows; bounded, so a source that is always ready cannot hold the frame.
  for (int round = 0; round < 16; ++round) {
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint n = 0;
    fds.resize(fds.capacity());
    // The query returns how many descriptors it needs, which may exceed the room given; the vector
    // then grows and the query is repeated until they fit.
    while ((n = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size()))
      fds.resize(static_cast<size_t>(n));
    fds.resize(static_cast<size_t>(n));
    g_poll(fds.data(), static_cast<guint>(fds.size()), 0);
    if (!g_main_context_check(context, priority, fds.data(), n)) break;
    g_main_context_dispatch(context);
    // If the rounds run out while sources are still ready, this 0 remains and SecondsUntilDue asks
    // for another Poll at once. Otherwise the next query overwrites it.
    timeout = 0;
  }
  g_main_context_release(context);
  wakeFds_.clear();
  for (const auto& fd : fds) wakeFds_.push_back(fd.fd);
  glibTimeoutMs_ = timeout;
}
