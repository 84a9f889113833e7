#pragma once
// HTTP GET into memory. Transfers run in the background; a request's completion is delivered on the
// main loop (through MainQueue), never on another thread. Dropping the last reference to a request
// cancels its transfer, so an abandoned routine leaves nothing running.
#include <functional>
#include <memory>
#include <string>

class HttpRequest {
 public:
  bool IsDone() const { return done_; }
  // Empty when the transfer succeeded (2xx after redirects); otherwise why it failed.
  const std::string& Error() const { return error_; }
  long Status() const { return status_; }
  const std::string& Body() const { return body_; }
  std::string TakeBody() { return std::move(body_); }
  const std::string& Url() const { return url_; }

  // Called on the main loop once the request completes (after IsDone turns true).
  std::function<void(HttpRequest&)> onDone;

  // Made by an IHttp; the cancel action stops the transfer if it is still running.
  HttpRequest(std::string url, std::function<void()> cancel) : url_(std::move(url)), cancel_(std::move(cancel)) {}
  ~HttpRequest() {
    if (!done_ && cancel_) cancel_();
  }
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Main loop only: the backend's delivery.
  void Complete(long status, std::string error, std::string body) {
    status_ = status;
    error_ = std::move(error);
    body_ = std::move(body);
    done_ = true;
    if (onDone) onDone(*this);
  }

 private:
  std::string url_;
  std::function<void()> cancel_;
  bool done_ = false;
  long status_ = 0;
  std::string error_;
  std::string body_;
};

class IHttp {
 public:
  static constexpr const char* kServiceName = "IHttp";
  virtual ~IHttp() = default;
  // Starts a GET of url exactly as given (http, https or file).
  virtual std::shared_ptr<HttpRequest> Get(const std::string& url) = 0;
};
