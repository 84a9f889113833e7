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

// Why a request failed, for callers that must act differently on each.
enum class HttpFailure {
  None,
  Transfer,     // no answer, an HTTP error, a time-out or a cut body: trying again may work
  Certificate,  // the server's certificate is not trusted: never try the address another way
  Refused,      // the body is not what was asked for (empty, wrong length or hash, refused by the caller)
  TooLarge,     // the body is, or was announced, larger than it may be: refused as it passed the limit
  Disk,         // the body could not be stored: no space, or the folder cannot be written
};

class HttpRequest {
 public:
  bool IsDone() const { return done_; }
  // Empty when the transfer succeeded (2xx after redirects); otherwise why it failed.
  const std::string& Error() const { return error_; }
  HttpFailure Failure() const { return failure_; }
  long Status() const { return status_; }
  // The body of a request into memory; empty for a download into a file.
  const std::string& Body() const { return body_; }
  std::string TakeBody() { return std::move(body_); }
  const std::string& Url() const { return url_; }
  // A download's finished file: every byte is on disk under this name once the request succeeded.
  const std::string& File() const { return file_; }
  // Bytes of the body so far (a resumed download counts what its partial file held), and the body's
  // whole size (-1 while unknown).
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
  void Complete(long status, std::string error, std::string body, HttpFailure failure = HttpFailure::None) {
    status_ = status;
    error_ = std::move(error);
    failure_ = error_.empty() ? HttpFailure::None : failure == HttpFailure::None ? HttpFailure::Transfer : failure;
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
  HttpFailure failure_ = HttpFailure::None;
  long long received_ = 0;
  long long expected_ = -1;
  std::string error_;
  std::string body_;
};

struct DownloadOptions {
  // An unfinished body stays in "<file>.partial", with what identifies the object in
  // "<file>.partial.info", and the next download of the same url into the same file asks only for
  // the rest (a range request); a server that answers with another object, or the whole body,
  // starts the file afresh. Only a strong validator recorded with the partial file (an ETag, or
  // Last-Modified) that the server sends back unchanged lets its bytes be continued. Without it a
  // failed download leaves no temporary file.
  bool resume = false;
  // The body's size when the caller knows it (the store's manifest): one announced or growing
  // larger is refused at once (TooLarge), one of another size at its end.
  long long size = -1;
  // Without a known size, the most the body may hold (-1: the client's own limit).
  long long maxBytes = -1;
  // Lower-case hex SHA-256 the complete body must have, checked before it takes its name. A body
  // that does not match is asked for whole once more; a second mismatch is Refused.
  std::string sha256;
  // Worker thread: what the body may be. A non-empty answer refuses it (it is never put in place)
  // and is the error. acceptType sees the Content-Type once the headers are in, before any byte
  // is written; acceptBody the complete body in its temporary file.
  std::function<std::string(const std::string& contentType)> acceptType;
  std::function<std::string(const std::string& bodyFile)> acceptBody;
};

class IHttp {
 public:
  static constexpr const char* kServiceName = "IHttp";
  virtual ~IHttp() = default;
  // Starts a GET of url exactly as given (http, https or file), its body kept in memory; a body
  // that passes maxBytes (-1: the client's own limit) is refused (TooLarge) as soon as it does.
  virtual std::shared_ptr<HttpRequest> Get(const std::string& url, long long maxBytes = -1) = 0;
  // The same with the body written to `file` as it arrives: first to a temporary file beside it,
  // renamed to `file` only after every byte is on disk (its folder is made when missing). The body
  // is stored only when the status is 2xx, it is not empty, its length is the announced one and
  // the accept checks take it. A failed or cancelled download leaves no file and no folder of its own
  // behind (only a resumable one keeps its partial file); an existing `file` is replaced only by a
  // complete body.
  virtual std::shared_ptr<HttpRequest> Download(const std::string& url, const std::string& file,
                                                DownloadOptions options = {}) = 0;
};
