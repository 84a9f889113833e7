#pragma once
// HTTP GET. Transfers run in the background; a request's completion and progress are delivered on
// the main loop (through MainQueue), never on another thread. Dropping the last reference to a
// request cancels its transfer, so an abandoned routine leaves nothing running. In a routine,
// `co_await *request` waits until it completes.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>

#include "engine/routine.h"

class HttpRequest {
 public:
  bool IsDone() const { return done_; }
  // Empty when the transfer succeeded (2xx after redirects); otherwise why it failed.
  const std::string& Error() const { return error_; }
  long Status() const { return status_; }
  // The body of a request into memory; empty for a download into a file.
  const std::string& Body() const { return body_; }
  std::string TakeBody() { return std::move(body_); }
  const std::string& Url() const { return url_; }
  // A download's finished file: every byte is on disk under this name once the request succeeded.
  const std::string& File() const { return file_; }
  // Bytes received so far, and the size the server announced (-1 while unknown).
  long long BytesReceived() const { return received_; }
  long long BytesExpected() const { return expected_; }

  // Called on the main loop once the request completes (after IsDone turns true).
  std::function<void(HttpRequest&)> onDone;

  struct Awaiter {
    const HttpRequest* request;
    bool await_ready() const { return request->IsDone(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
      routine_detail::Suspend(h.promise().state, h, WaitKind::Until, 0, [r = request] { return r->IsDone(); });
    }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{this}; }

  // Made by an IHttp; the cancel action stops the transfer if it is still running.
  HttpRequest(std::string url, std::string file, std::function<void()> cancel)
      : url_(std::move(url)), file_(std::move(file)), cancel_(std::move(cancel)) {}
  ~HttpRequest() {
    if (!done_ && cancel_) cancel_();
  }
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Main loop only: the backend's delivery.
  void Progress(long long received, long long expected) {
    received_ = received;
    expected_ = expected;
  }
  void Complete(long status, std::string error, std::string body) {
    status_ = status;
    error_ = std::move(error);
    body_ = std::move(body);
    done_ = true;
    if (onDone) onDone(*this);
  }

 private:
  std::string url_;
  std::string file_;
  std::function<void()> cancel_;
  bool done_ = false;
  long status_ = 0;
  long long received_ = 0;
  long long expected_ = -1;
  std::string error_;
  std::string body_;
};

class IHttp {
 public:
  static constexpr const char* kServiceName = "IHttp";
  virtual ~IHttp() = default;
  // Starts a GET of url exactly as given (http, https or file), its body kept in memory.
  virtual std::shared_ptr<HttpRequest> Get(const std::string& url) = 0;
  // The same with the body written to `file` as it arrives: first to a temporary file beside it,
  // renamed to `file` only after every byte is on disk (its folder is made when missing). A failed
  // or cancelled download leaves no file, no temporary file and no folder of its own behind; an
  // existing `file` is replaced only by a complete body.
  virtual std::shared_ptr<HttpRequest> Download(const std::string& url, const std::string& file) = 0;
};
