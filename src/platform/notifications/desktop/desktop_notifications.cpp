#include "platform/notifications/desktop/desktop_notifications.h"

#include <libnotify/notify.h>

#include <algorithm>
#include <chrono>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/translation.h"

namespace {

std::int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A plain tap on the notification; it carries no action of the category.
constexpr const char* kDefaultAction = "default";

}  // namespace

DesktopNotifications::DesktopNotifications(ISaveGameStore& store, DesktopNotificationOptions options)
    : options_(std::move(options)), schedule_(store, options_.identifier) {
  if (!options_.now) options_.now = SystemNow;
  EventSources::Add(this);
}

DesktopNotifications::~DesktopNotifications() {
  EventSources::Remove(this);
  for (auto& [n, shown] : shown_) {
    g_signal_handlers_disconnect_by_data(n, shown.get());
    g_object_unref(n);
  }
  shown_.clear();
  if (notify_is_initted()) notify_uninit();
}

void DesktopNotifications::Initialize(const std::vector<NotificationCategory>& categories) {
  categories_ = categories;
  if (!notify_is_initted() && !notify_init(options_.appName.c_str())) {
    Log::Warning("Notifications: libnotify did not start; reminders stay scheduled");
  }
  initialized_ = true;
}

std::string DesktopNotifications::Schedule(const NotificationContent& content, std::chrono::seconds delay,
                                           NotificationRepeat repeat, const std::string& id) {
  return schedule_.Add(content, options_.now() + delay.count(), repeat, id);
}

void DesktopNotifications::GetPendingLocalNotifications(
    std::function<void(std::vector<PendingNotificationRequest>)> answer) {
  std::vector<PendingNotificationRequest> list;
  for (const auto& e : schedule_.Entries()) list.push_back({e.id, e.content});
  MainQueue::Post([answer = std::move(answer), list = std::move(list)] { answer(list); });
}

void DesktopNotifications::Poll() {
  if (initialized_) DeliverDue();
  IterateMainContext();
}

std::optional<double> DesktopNotifications::SecondsUntilDue() const {
  std::optional<double> due;
  if (initialized_) {
    if (auto next = schedule_.NextDue()) {
      std::int64_t at = serverMissing_ ? std::max(*next, retryAt_) : *next;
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
  if (serverMissing_ && now < retryAt_) return;
  for (const auto& entry : schedule_.Due(now)) {
    std::string error;
    if (!Show(entry, &error)) {
      if (!serverMissing_)
        Log::Warning("Notifications: no notification server (" + error + "); reminders stay scheduled");
      serverMissing_ = true;
      retryAt_ = now + options_.retrySeconds;
      return;
    }
    serverMissing_ = false;
    schedule_.Delivered(entry.id, now);
  }
}

const NotificationCategory* DesktopNotifications::Category(const std::string& id) const {
  for (const auto& c : categories_)
    if (c.id == id) return &c;
  return nullptr;
}

std::string DesktopNotifications::IconPath(const std::string& name) const {
  if (name.empty()) return {};
  auto file = options_.iconFolder / (name + ".png");
  std::error_code ec;
  return std::filesystem::exists(file, ec) ? file.string() : name;
}

bool DesktopNotifications::Show(const ScheduledNotification& entry, std::string* error) {
  if (!notify_is_initted()) {
    *error = "libnotify is not running";
    return false;
  }
  const NotificationContent& c = entry.content;
  // What the schedule keeps is the product's text; the player reads it in the language in use.
  using Translation::Translate;
  std::string body = c.subtitle.empty() ? Translate(c.body) : Translate(c.subtitle) + "\n" + Translate(c.body);
  std::string title = Translate(c.title);
  std::string icon = IconPath(c.smallIcon);
  NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), icon.empty() ? nullptr : icon.c_str());
  if (!c.categoryId.empty()) notify_notification_set_category(n, c.categoryId.c_str());
  auto shown = std::make_unique<Shown>(Shown{this, entry});
  notify_notification_add_action(n, kDefaultAction, Translate(N_("Abrir")).c_str(),
                                 NOTIFY_ACTION_CALLBACK(&DesktopNotifications::OnAction), shown.get(), nullptr);
  if (const NotificationCategory* category = Category(c.categoryId); category && !category->actionId.empty())
    notify_notification_add_action(n, category->actionId.c_str(), Translate(category->actionTitle).c_str(),
                                   NOTIFY_ACTION_CALLBACK(&DesktopNotifications::OnAction), shown.get(), nullptr);
  g_signal_connect(n, "closed", G_CALLBACK(&DesktopNotifications::OnClosed), shown.get());
  GError* gerror = nullptr;
  if (!notify_notification_show(n, &gerror)) {
    *error = gerror ? gerror->message : "unknown error";
    if (gerror) g_error_free(gerror);
    g_signal_handlers_disconnect_by_data(n, shown.get());
    g_object_unref(n);
    return false;
  }
  shown_[n] = std::move(shown);
  return true;
}

void DesktopNotifications::OnAction(NotifyNotification* n, char* action, void* data) {
  auto* shown = static_cast<Shown*>(data);
  OpenedNotification opened;
  opened.id = shown->entry.id;
  std::string name = action ? action : "";
  opened.actionId = name == kDefaultAction ? std::string() : name;
  opened.isAppInForeground = shown->owner->options_.isForeground ? shown->owner->options_.isForeground() : true;
  opened.content = shown->entry.content;
  // Dismissed once opened, as phones do.
  notify_notification_close(n, nullptr);
  shown->owner->OnLocalNotificationOpened.Invoke(opened);
}

void DesktopNotifications::OnClosed(NotifyNotification* n, void* data) {
  auto* owner = static_cast<Shown*>(data)->owner;
  auto it = owner->shown_.find(n);
  if (it == owner->shown_.end()) return;
  g_signal_handlers_disconnect_by_data(n, it->second.get());
  // Released once GLib is done with this signal.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        g_object_unref(p);
        return G_SOURCE_REMOVE;
      },
      n, nullptr);
  owner->shown_.erase(it);
}

void DesktopNotifications::IterateMainContext() {
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) return;
  gint priority = 0;
  g_main_context_prepare(context, &priority);
  std::vector<GPollFD> fds(8);
  gint timeout = -1;
  gint n = 0;
  while ((n = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
         static_cast<gint>(fds.size()))
    fds.resize(static_cast<size_t>(n));
  fds.resize(static_cast<size_t>(n));
  g_poll(fds.data(), static_cast<guint>(fds.size()), 0);
  if (g_main_context_check(context, priority, fds.data(), n)) g_main_context_dispatch(context);
  g_main_context_release(context);
  wakeFds_.clear();
  for (const auto& fd : fds) wakeFds_.push_back(fd.fd);
  glibTimeoutMs_ = timeout;
}
