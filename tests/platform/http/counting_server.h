#pragma once
// An HTTP server on 127.0.0.1 for tests: serves registered bodies, counts requests per path, and can
// fail, cut a body off mid-transfer, stall, trickle, or stream zeros without end.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class CountingServer {
 public:
  // Trickle: the body at 500 bytes a second. Huge: announces 2 GiB and streams zeros. Endless: zeros
  // without a length (chunked). The last two go on until the client gives up or the server stops.
  enum class Mode { Serve, Fail404, CutOff, Stall, Trickle, Huge, Endless };

  CountingServer() {
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }
  ~CountingServer() {
    released_ = true;
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port_) + target; }
  int Port() const { return port_; }

  // path is as the server sees it, percent-decoded ("/clips/intro.mp4").
  void Set(const std::string& path, std::string body, Mode mode = Mode::Serve) {
    std::lock_guard lock(mutex_);
    routes_[path] = {std::move(body), mode};
  }
  void SetMode(const std::string& path, Mode mode) {
    std::lock_guard lock(mutex_);
    routes_[path].mode = mode;
  }
  int Requests() const { return total_.load(); }
  int Requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
  }
  std::string LastTarget() const {
    std::lock_guard lock(mutex_);
    return lastTarget_;
  }

 private:
  struct Route {
    std::string body;
    Mode mode = Mode::Serve;
  };

  void Handle(const httplib::Request& req, httplib::Response& res) {
    Route route;
    bool known;
    {
      std::lock_guard lock(mutex_);
      ++counts_[req.path];
      lastTarget_ = req.target;
      auto it = routes_.find(req.path);
      known = it != routes_.end();
      if (known) route = it->second;
    }
    ++total_;
    if (req.path == "/redirect") {
      res.set_redirect(req.get_param_value("to"));
      return;
    }
    if (!known || route.mode == Mode::Fail404) {
      res.status = 404;
      return;
    }
    if (route.mode == Mode::Serve) {
      res.set_content(route.body, "video/mp4");
      return;
    }
    auto body = std::make_shared<std::string>(route.body);
    if (route.mode == Mode::CutOff) {
      // Announces the full length, sends half, then drops the connection.
      res.set_content_provider(body->size(), "video/mp4", [body](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        return sink.write(body->data(), body->size() / 2);
      });
      return;
    }
    if (route.mode == Mode::Trickle) {
      res.set_content_provider(body->size(), "video/mp4", [this, body](size_t offset, size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 10 && !released_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !released_ && sink.write(body->data() + offset, std::min<size_t>(100, body->size() - offset));
      });
      return;
    }
    if (route.mode == Mode::Huge || route.mode == Mode::Endless) {
      auto zeros = std::make_shared<std::string>(64 * 1024, '\0');
      auto provider = [this, zeros](size_t, httplib::DataSink& sink) {
        return !released_ && sink.is_writable() && sink.write(zeros->data(), zeros->size());
      };
      if (route.mode == Mode::Huge)
        res.set_content_provider(
            size_t{2} << 30, "video/mp4",
            [provider](size_t offset, size_t, httplib::DataSink& sink) { return provider(offset, sink); });
      else
        res.set_chunked_content_provider("video/mp4", provider);
      return;
    }
    res.set_content_provider(body->size(), "video/mp4", [this, body](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write(body->data(), 1);
      // Holds the connection open without sending, until the client gives up or the server stops.
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!released_ && sink.is_writable() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return false;
    });
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> released_{false};
  std::atomic<int> total_{0};
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> counts_;
  std::string lastTarget_;
};

// Runs main-loop work until pred holds or the limit passes; true when it held.
template <class Pred>
bool DrainUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MainQueue::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
