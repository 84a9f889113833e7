#pragma once
// Test stores on 127.0.0.1 for downloads that must be whole videos:
//  - RangeStore serves bodies with an ETag and byte ranges (cpp-httplib), can drop the connection
//    once after a number of bytes, and records the Range header of every request;
//  - RawServer answers every connection with fixed bytes, or the bytes its script gives for the
//    request, and closes it, for replies cpp-httplib will not send (an HTTP/1.0 body delimited only
//    by the close, cut in half, a 206 that lies).
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RangeStore {
 public:
  RangeStore() {
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    // Stopping waits for idle kept-alive connections of a client that outlives the store.
    server_.set_keep_alive_timeout(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }
  ~RangeStore() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void Set(const std::string& path, std::string body, std::string etag) {
    std::lock_guard lock(mutex_);
    objects_[path] = {std::move(body), std::move(etag)};
  }
  // The next response of path ends after `bytes` body bytes with the connection dropped.
  void CutOnce(const std::string& path, size_t bytes) {
    std::lock_guard lock(mutex_);
    cuts_[path] = bytes;
  }
  // Range headers of the requests so far, "" for none.
  std::vector<std::string> Ranges() const {
    std::lock_guard lock(mutex_);
    return ranges_;
  }
  size_t BytesSent() const { return sent_.load(); }

 private:
  struct Object {
    std::string body, etag;
  };
  void Handle(const httplib::Request& req, httplib::Response& res) {
    Object object;
    size_t cut = std::string::npos;
    {
      std::lock_guard lock(mutex_);
      ranges_.push_back(req.get_header_value("Range"));
      auto it = objects_.find(req.path);
      if (it == objects_.end()) {
        res.status = 404;
        return;
      }
      object = it->second;
      if (auto c = cuts_.find(req.path); c != cuts_.end()) {
        cut = c->second;
        cuts_.erase(c);
      }
    }
    res.set_header("ETag", object.etag);
    auto body = std::make_shared<std::string>(object.body);
    // cpp-httplib answers a Range with 206 and calls the provider for the asked bytes only.
    res.set_content_provider(body->size(), "video/mp4",
                             [this, body, cut, sentHere = std::make_shared<size_t>(0)](size_t offset, size_t length,
                                                                                       httplib::DataSink& sink) {
                               size_t n = std::min<size_t>(length, 16 * 1024);
                               if (cut != std::string::npos && *sentHere + n > cut) n = cut - *sentHere;
                               if (n == 0) return false;  // drops the connection mid-body
                               *sentHere += n;
                               sent_ += n;
                               return sink.write(body->data() + offset, n);
                             });
  }
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Object> objects_;
  std::map<std::string, size_t> cuts_;
  std::vector<std::string> ranges_;
  std::atomic<size_t> sent_{0};
};

class RawServer {
 public:
  // The reply to the n-th request (from 0), given its head.
  using Script = std::function<std::string(int n, const std::string& request)>;
  explicit RawServer(std::string reply) : RawServer([reply](int, const std::string&) { return reply; }) {}
  explicit RawServer(Script script) : script_(std::move(script)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 8);
    thread_ = std::thread([this] {
      for (;;) {
        int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return;  // the listening socket was shut down
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
          ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
          if (n <= 0) break;
          request.append(buffer, static_cast<size_t>(n));
        }
        {
          std::lock_guard lock(mutex_);
          requestHeads_.push_back(request);
        }
        std::string reply = script_(requests_++, request);
        size_t off = 0;
        while (off < reply.size()) {
          ssize_t n = ::send(client, reply.data() + off, reply.size() - off, MSG_NOSIGNAL);
          if (n <= 0) break;
          off += static_cast<size_t>(n);
        }
        ::close(client);
      }
    });
  }
  ~RawServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Requests() const { return requests_.load(); }
  // The Range header of every request so far, "" for none.
  std::vector<std::string> Ranges() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const std::string& head : requestHeads_) {
      std::string lower = head;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t at = lower.find("\r\nrange: ");
      out.push_back(at == std::string::npos ? "" : head.substr(at + 9, head.find("\r\n", at + 2) - at - 9));
    }
    return out;
  }

 private:
  Script script_;
  mutable std::mutex mutex_;
  std::vector<std::string> requestHeads_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> requests_{0};
};
