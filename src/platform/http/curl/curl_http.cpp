#include "platform/http/curl/curl_http.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/main_queue.h"
#include "platform/files/files.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
// Progress reaches the main loop at most this often, so a fast transfer does not flood it.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

struct Pending {
  uint64_t id;
  std::string url;
  std::string file;  // empty: the body stays in memory
  std::weak_ptr<HttpRequest> request;
};

// A download's file, made at the first byte: a transfer that fails or is cancelled before then
// leaves nothing on disk, and one that fails later takes its temporary file and any folder it made
// along.
struct FileSink {
  std::string path;  // empty: the body stays in memory
  AtomicFile file;
  bool madeFolder = false;

  ~FileSink() { Abort(); }
  bool Open(std::string* error) {
    const auto folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
      std::filesystem::create_directories(folder, ec);
      if (ec) {
        *error = "Cannot create folder " + folder.string() + ": " + ec.message();
        return false;
      }
      madeFolder = true;
    }
    return file.Open(path, error);
  }
  bool Commit(std::string* error) {
    if (!file.IsOpen() && !Open(error)) return false;  // an empty body is an empty file
    if (!file.Commit(error)) return false;
    madeFolder = false;
    return true;
  }
  void Abort() {
    file.Abort();
    if (madeFolder) {
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(path).parent_path(), ec);  // only when empty
      madeFolder = false;
    }
  }
};

struct Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  std::weak_ptr<HttpRequest> request;
  std::string body;
  FileSink sink;
  std::string writeError;
  long long received = 0;
  long long maxBodyBytes = 0;
  bool tooLarge = false;
  SteadyClock::time_point lastProgress{};
  char errorText[CURL_ERROR_SIZE] = {};
};

long long ExpectedLength(CURL* easy) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
  return length;
}

void PostProgress(Transfer& t, bool force) {
  auto now = SteadyClock::now();
  if (!force && now - t.lastProgress < kProgressInterval) return;
  t.lastProgress = now;
  MainQueue::Post([w = t.request, received = t.received, expected = ExpectedLength(t.easy)] {
    if (auto r = w.lock()) r->Progress(received, expected);
  });
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->received + static_cast<long long>(n) > t->maxBodyBytes) {
    t->tooLarge = true;
    return 0;
  }
  t->received += static_cast<long long>(n);
  PostProgress(*t, false);
  if (!t->sink.path.empty()) {
    // Written as it arrives: the body never sits in memory.
    if (!t->sink.file.IsOpen() && !t->sink.Open(&t->writeError)) return 0;
    if (!t->sink.file.Write(std::string_view(data, n), &t->writeError)) return 0;
    return n;
  }
  if (t->body.empty()) {
    // One allocation of the announced size instead of repeated doubling keeps the peak near the body size.
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
        length <= t->maxBodyBytes)
      t->body.reserve(static_cast<size_t>(length));
  }
  t->body.append(data, n);
  return n;
}
}  // namespace

struct CurlHttp::Core {
  CurlHttpOptions options;
  CURLM* multi = nullptr;
  std::mutex mutex;
  std::vector<Pending> pending;
  std::vector<uint64_t> cancels;
  bool stop = false;
  uint64_t nextId = 1;
  std::thread worker;

  void Wake() { curl_multi_wakeup(multi); }

  CURL* MakeEasy(Transfer& t, const std::string& url) {
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    t.easy = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A server must not redirect us onto local files.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedLimitBytes);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.lowSpeedTimeSeconds);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Quimbaro/0.1");
    return e;
  }

  void Run() {
    std::map<uint64_t, std::unique_ptr<Transfer>> running;
    auto drop = [&](uint64_t id) {
      auto it = running.find(id);
      if (it == running.end()) return;
      curl_multi_remove_handle(multi, it->second->easy);
      curl_easy_cleanup(it->second->easy);
      running.erase(it);
    };
    for (;;) {
      std::vector<Pending> fresh;
      std::vector<uint64_t> cancelled;
      {
        std::lock_guard lock(mutex);
        if (stop) break;
        fresh.swap(pending);
        cancelled.swap(cancels);
      }
      for (auto& p : fresh) {
        if (p.request.expired()) continue;
        auto t = std::make_unique<Transfer>();
        t->id = p.id;
        t->request = p.request;
        t->maxBodyBytes = options.maxBodyBytes;
        t->sink.path = p.file;
        if (!MakeEasy(*t, p.url)) {
          MainQueue::Post([w = p.request] {
            if (auto r = w.lock()) r->Complete(0, "Cannot start the transfer", {});
          });
          continue;
        }
        curl_multi_add_handle(multi, t->easy);
        running[p.id] = std::move(t);
      }
      for (uint64_t id : cancelled) drop(id);

      int active = 0;
      curl_multi_perform(multi, &active);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (!t) continue;
        CURLcode code = msg->data.result;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        if (t->tooLarge) {
          error = "The response is too large";
        } else if (!t->writeError.empty()) {
          error = t->writeError;
        } else if (code != CURLE_OK) {
          error = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
          if (error.empty()) error = "Transfer failed";
        }
        // The flush and rename happen here, off the main loop, before the request completes.
        if (!t->sink.path.empty()) {
          if (error.empty()) {
            t->sink.Commit(&error);
          } else {
            t->sink.Abort();
          }
        }
        PostProgress(*t, true);
        std::string body = error.empty() ? std::move(t->body) : std::string();
        MainQueue::Post([w = t->request, status, error = std::move(error), body = std::move(body)]() mutable {
          if (auto r = w.lock()) r->Complete(status, std::move(error), std::move(body));
        });
        drop(t->id);
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [id, t] : running) {
      curl_multi_remove_handle(multi, t->easy);
      curl_easy_cleanup(t->easy);
    }
  }
};

CurlHttp::CurlHttp(CurlHttpOptions options) : core_(std::make_shared<Core>()) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  core_->options = options;
  core_->multi = curl_multi_init();
  core_->worker = std::thread([c = core_.get()] { c->Run(); });
}

CurlHttp::~CurlHttp() {
  {
    std::lock_guard lock(core_->mutex);
    core_->stop = true;
  }
  core_->Wake();
  core_->worker.join();
  curl_multi_cleanup(core_->multi);
  core_->multi = nullptr;
}

std::shared_ptr<HttpRequest> CurlHttp::Get(const std::string& url) { return Start(url, {}); }

std::shared_ptr<HttpRequest> CurlHttp::Download(const std::string& url, const std::string& file) {
  return Start(url, file);
}

std::shared_ptr<HttpRequest> CurlHttp::Start(const std::string& url, const std::string& file) {
  uint64_t id;
  {
    std::lock_guard lock(core_->mutex);
    id = core_->nextId++;
  }
  std::weak_ptr<Core> weakCore = core_;
  auto request = std::make_shared<HttpRequest>(url, file, [weakCore, id] {
    auto core = weakCore.lock();
    if (!core) return;
    std::lock_guard lock(core->mutex);
    if (core->stop || !core->multi) return;
    core->cancels.push_back(id);
    curl_multi_wakeup(core->multi);
  });
  {
    std::lock_guard lock(core_->mutex);
    core_->pending.push_back({id, url, file, request});
  }
  core_->Wake();
  return request;
}
