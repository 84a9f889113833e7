#pragma once
// A real desktop notification server for tests: a private session bus (dbus-daemon) with
// python3-dbusmock's notification daemon on it, or with one that takes every call and never
// answers. The bus address is put into the environment, so the code under test connects to it;
// the server's calls can be read back and the mock's signals raised. A process connects to its
// session bus once: one server serves every test of a binary (ctest runs each test alone).
#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct NotifyCall {
  std::string appName, icon, summary, body, category;
  std::vector<std::string> actions;  // id, label, id, label...
};

// Holds every call to the notification interface unanswered; counts the Notify calls, which its
// own test interface tells.
inline constexpr const char* kSilentNotificationServer = R"(
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
held = []
class Silent(dbus.service.Object):
    notifies = 0
    @dbus.service.method('org.freedesktop.Notifications', in_signature='susssasa{sv}i', out_signature='u',
                         async_callbacks=('ok', 'err'))
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout, ok, err):
        Silent.notifies += 1
        held.append(ok)
    @dbus.service.method('org.freedesktop.Notifications', out_signature='ssss', async_callbacks=('ok', 'err'))
    def GetServerInformation(self, ok, err):
        held.append(ok)
    @dbus.service.method('org.freedesktop.Notifications', out_signature='as', async_callbacks=('ok', 'err'))
    def GetCapabilities(self, ok, err):
        held.append(ok)
    @dbus.service.method('org.quimbaro.Test', out_signature='u')
    def NotifyCalls(self):
        return Silent.notifies
Silent(bus, '/org/freedesktop/Notifications')
name = dbus.service.BusName('org.freedesktop.Notifications', bus)
GLib.MainLoop().run()
)";

class NotificationServer {
 public:
  enum class Kind { Mock, Silent };
  // Starts both processes; Ready() tells whether the server came up within the limit.
  explicit NotificationServer(Kind kind = Kind::Mock) {
    int fds[2];
    if (pipe(fds) != 0) return;
    bus_ = fork();
    if (bus_ == 0) {
      Quiet();
      close(fds[0]);
      std::string fd = "--print-address=" + std::to_string(fds[1]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", fd.c_str(), nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    if (address.empty()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    mock_ = fork();
    if (mock_ == 0) {
      Quiet();
      if (kind == Kind::Silent)
        execl("/usr/bin/python3", "python3", "-c", kSilentNotificationServer, nullptr);
      else
        execl("/usr/bin/python3", "python3", "-m", "dbusmock", "--template", "notification_daemon", nullptr);
      _exit(127);
    }
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (connection_ && std::chrono::steady_clock::now() < end) {
      if (HasOwner()) {
        ready_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~NotificationServer() {
    if (connection_) g_object_unref(connection_);
    for (pid_t p : {mock_, bus_}) {
      if (p > 0) {
        kill(p, SIGTERM);
        waitpid(p, nullptr, 0);
      }
    }
  }
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  bool Ready() const { return ready_; }

  // Every Notify call the server has had, in order.
  std::vector<NotifyCall> Calls() const {
    std::vector<NotifyCall> calls;
    GVariant* reply = Call("org.freedesktop.DBus.Mock", "GetCalls", nullptr);
    if (!reply) return calls;
    GVariant* list = g_variant_get_child_value(reply, 0);
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
      GVariant* call = g_variant_get_child_value(list, i);
      const gchar* method = nullptr;
      g_variant_get_child(call, 1, "&s", &method);
      GVariant* args = g_variant_get_child_value(call, 2);
      if (std::string(method) == "Notify" && g_variant_n_children(args) == 8) {
        NotifyCall n;
        n.appName = Arg(args, 0);
        n.icon = Arg(args, 2);
        n.summary = Arg(args, 3);
        n.body = Arg(args, 4);
        GVariant* actions = Unboxed(args, 5);
        for (gsize k = 0; k < g_variant_n_children(actions); ++k) {
          GVariant* a = g_variant_get_child_value(actions, k);
          n.actions.push_back(g_variant_get_string(a, nullptr));
          g_variant_unref(a);
        }
        g_variant_unref(actions);
        GVariant* hints = Unboxed(args, 6);
        const gchar* category = nullptr;
        if (g_variant_lookup(hints, "category", "&s", &category)) n.category = category;
        g_variant_unref(hints);
        calls.push_back(n);
      }
      g_variant_unref(args);
      g_variant_unref(call);
    }
    g_variant_unref(list);
    g_variant_unref(reply);
    return calls;
  }

  // How many Notify calls the silent server has had.
  int SilentNotifyCalls() const {
    GVariant* reply = Call("org.quimbaro.Test", "NotifyCalls", nullptr);
    if (!reply) return -1;
    std::uint32_t n = 0;
    g_variant_get(reply, "(u)", &n);
    g_variant_unref(reply);
    return static_cast<int>(n);
  }

  // The player presses an action of the notification the server numbered `id` (1 for the first).
  void InvokeAction(std::uint32_t id, const std::string& action) const {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("av"));
    g_variant_builder_add(&args, "v", g_variant_new_uint32(id));
    g_variant_builder_add(&args, "v", g_variant_new_string(action.c_str()));
    GVariant* reply = Call("org.freedesktop.DBus.Mock", "EmitSignal",
                           g_variant_new("(sssav)", "org.freedesktop.Notifications", "ActionInvoked", "us", &args));
    if (reply) g_variant_unref(reply);
  }

 private:
  // In a child: dies with the test, and keeps its chatter off the test's output.
  static void Quiet() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  bool HasOwner() const {
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.Notifications"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
        nullptr, nullptr);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
  }
  GVariant* Call(const char* interface, const char* method, GVariant* params) const {
    return g_dbus_connection_call_sync(connection_, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                       interface, method, params, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                       nullptr);
  }
  static GVariant* Unboxed(GVariant* args, gsize i) {
    GVariant* v = g_variant_get_child_value(args, i);
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
      GVariant* inner = g_variant_get_variant(v);
      g_variant_unref(v);
      return inner;
    }
    return v;
  }
  static std::string Arg(GVariant* args, gsize i) {
    GVariant* v = Unboxed(args, i);
    std::string s = g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) ? g_variant_get_string(v, nullptr) : "";
    g_variant_unref(v);
    return s;
  }

  pid_t bus_ = -1;
  pid_t mock_ = -1;
  GDBusConnection* connection_ = nullptr;
  bool ready_ = false;
};
