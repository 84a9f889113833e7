#include "platform/http/curl/curl_http.h"

#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "platform/files/files.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
// Progress reaches the main loop at most this often, so a fast transfer does not flood it.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// What a partial file's record may hold: an address and two header values.
constexpr long long kResumeInfoLimit = 64 * 1024;

struct Pending {
  uint64_t id;
  std::string url;
  std::string file;  // empty: the body stays in memory
  DownloadOptions options;
  long long maxBytes;  // a Get's own limit, -1 for none
  std::weak_ptr<HttpRequest> request;
};

// What names the object a partial file holds part of: a resumed body must be the same one.
struct ResumeInfo {
  std::string url, etag, lastModified;
  long long total = -1;

  bool StrongEtag() const { return !etag.empty() && etag.rfind("W/", 0) != 0; }
  // A weak ETag may stay while the bytes change: it names no bytes to continue.
  bool CanResume() const { return total > 0 && (StrongEtag() || !lastModified.empty()); }
  std::string Text() const {
    return "quimbaro-resume 1\n" + url + "\n" + etag + "\n" + lastModified + "\n" + std::to_string(total) + "\n";
  }
  static ResumeInfo Read(const std::string& path) {
    std::string text, refusal;
    ResumeInfo info;
    if (!Files::ReadAllBytes(path, text, kResumeInfoLimit, &refusal)) {
      if (!refusal.empty()) Files::Discard(path, refusal);
      return info;
    }
    std::istringstream in(text);
    std::string magic, total;
    if (!std::getline(in, magic) || magic != "quimbaro-resume 1") return info;
    std::getline(in, info.url);
    std::getline(in, info.etag);
    std::getline(in, info.lastModified);
    std::getline(in, total);
    try {
      info.total = std::stoll(total);
    } catch (...) {
      info.total = -1;
    }
    return info;
  }
};

// The headers of the last response of the redirect chain.
struct Response {
  std::string etag, lastModified, contentRange, contentType;
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "bytes 100-199/1000" gives 100 and 1000; false for any other form.
bool ParseContentRange(const std::string& value, long long* first, long long* total) {
  long long last = 0;
  char unit[8] = {};
  return std::sscanf(value.c_str(), "%7s %lld-%lld/%lld", unit, first, &last, total) == 4 &&
         std::string(unit) == "bytes" && *first >= 0 && last >= *first && *total > last;
}

bool IsCertificateFailure(CURLcode code) {
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

struct Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::weak_ptr<HttpRequest> request;
  std::string url;
  std::string body;  // a Get's body

  // A download's file, made when the first byte arrives (at the start for a resumable one): a
  // transfer that fails takes its temporary file and any folder it made along, except the partial
  // file a resumable one keeps.
  std::string path;
  DownloadOptions options;
  AtomicFile file;
  bool madeFolder = false;
  bool resuming = false;     // the file is the resumable partial of path
  bool resumable = false;    // its info file names the object, so it can be continued
  long long resumeFrom = 0;  // what was asked to be skipped
  ResumeInfo stored;         // what the partial file is part of
  bool decided = false;      // the response's headers were looked at
  bool restart = false;      // the server has another object: ask again for all of it
  bool refetch = false;      // the body was refused, but all of it asked for again may be good
  bool restarted = false;
  long long base = 0;    // body bytes in the file before this response's first one
  long long total = -1;  // the whole body's size, when known
  long long space = -1;  // what the disk can take, when known
  Response response;

  std::string refusal;  // why the body was refused
  HttpFailure refusalKind = HttpFailure::None;
  long long received = 0;      // this response's body bytes
  long long maxBodyBytes = 0;  // the client's limit, or the request's own when lower
  SteadyClock::time_point lastProgress{};
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() { Release(true); }
  std::string InfoPath() const { return path + std::string(Files::kResumeInfoSuffix); }
  bool IsDownload() const { return !path.empty(); }

  void RefuseSize() {
    Refuse(HttpFailure::TooLarge, "The response is too large (more than " + std::to_string(maxBodyBytes) + " bytes)");
  }
  void Refuse(HttpFailure kind, std::string why) {
    if (!refusal.empty()) return;
    refusal = std::move(why);
    refusalKind = kind;
  }
  bool MakeFolder() {
    const auto folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::exists(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      Refuse(HttpFailure::Disk, "Cannot create folder " + folder.string() + ": " + ec.message());
      return false;
    }
    madeFolder = true;
    return true;
  }
  bool OpenFile() {
    std::string error;
    if (!MakeFolder()) return false;
    if (!file.Open(path, &error)) {
      Refuse(HttpFailure::Disk, error);
      return false;
    }
    return true;
  }
  // Ends the file: kept for a later resume when that is allowed and it holds something.
  void Release(bool keep = false) {
    if (keep && file.IsOpen() && resuming && resumable && file.Written() > 0) {
      file.Keep();
    } else {
      if (resuming) {
        file.Abort();
        std::error_code ec;
        std::filesystem::remove(InfoPath(), ec);
      }
      file.Abort();
    }
    resuming = false;
    if (madeFolder) {
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(path).parent_path(), ec);  // only when empty
      madeFolder = false;
    }
    if (headers) curl_slist_free_all(headers);
    headers = nullptr;
  }
};

long long Announced(CURL* easy) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
  return length;
}

long Status(CURL* easy) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

void PostProgress(Transfer& t, bool force) {
  auto now = SteadyClock::now();
  if (!force && now - t.lastProgress < kProgressInterval) return;
  t.lastProgress = now;
  long long expected = t.IsDownload() ? t.total : Announced(t.easy);
  MainQueue::Post([w = t.request, received = t.base + t.received, expected] {
    if (auto r = w.lock()) r->Progress(received, expected);
  });
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    t->response = {};  // a new response of the redirect chain
    return n;
  }
  auto colon = line.find(':');
  if (colon == std::string::npos) return n;
  std::string name = Lower(line.substr(0, colon));
  std::string value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.pop_back();
  if (name == "etag") t->response.etag = value;
  if (name == "last-modified") t->response.lastModified = value;
  if (name == "content-range") t->response.contentRange = value;
  if (name == "content-type") t->response.contentType = value;
  return n;
}

// Looks at a download's response once its headers are in (at its first body byte, or at its end
// when it has none): what it is, where its bytes go, and whether they fit. False ends the transfer.
bool Decide(Transfer& t) {
  t.decided = true;
  long status = Status(t.easy);
  bool http = t.url.rfind("http", 0) == 0;
  if (http && (status < 200 || status >= 300)) {
    t.Refuse(HttpFailure::Transfer, "The server answered " + std::to_string(status));
    return false;
  }
  if (t.options.acceptType) {
    std::string why = t.options.acceptType(t.response.contentType);
    if (!why.empty()) {
      t.Refuse(HttpFailure::Refused, why);
      return false;
    }
  }
  long long announced = Announced(t.easy);
  if (t.resuming && t.resumeFrom > 0 && status == 206) {
    long long first = -1, total = -1;
    // The validator sent in If-Range must come back unchanged: a range without it may be any
    // object's bytes.
    bool validated = t.stored.StrongEtag()
                         ? t.response.etag == t.stored.etag
                         : !t.stored.lastModified.empty() && t.response.lastModified == t.stored.lastModified;
    bool same = validated && ParseContentRange(t.response.contentRange, &first, &total) && first == t.resumeFrom &&
                total == t.stored.total &&
                (t.response.etag.empty() || t.stored.etag.empty() || t.response.etag == t.stored.etag) &&
                (t.response.lastModified.empty() || t.stored.lastModified.empty() ||
                 t.response.lastModified == t.stored.lastModified);
    if (!same) {
      t.restart = true;
      return false;
    }
    t.base = t.resumeFrom;
    t.total = total;
  } else {
    if (http && status == 206) {
      t.Refuse(HttpFailure::Transfer, "The server sent part of the body unasked");
      return false;
    }
    t.total = announced >= 0 ? announced : -1;
    t.base = 0;
    if (t.resuming) {
      std::string error;
      // The server sent the whole body: what the partial file held is dropped.
      if (t.file.Written() > 0 && !t.file.Restart(&error)) {
        t.Refuse(HttpFailure::Disk, error);
        return false;
      }
      ResumeInfo info{t.url, t.response.etag, t.response.lastModified, t.total};
      std::error_code ec;
      std::filesystem::remove(t.InfoPath(), ec);
      t.resumable = info.CanResume() && Files::WriteAllBytes(t.InfoPath(), info.Text());
    }
  }
  if (t.total > t.maxBodyBytes) {
    t.RefuseSize();
    return false;
  }
  t.space = Files::FreeSpace(t.path);
  if (t.total >= 0 && t.space >= 0 && t.total - t.base > t.space) {
    t.Refuse(HttpFailure::Disk, "Not enough free space for the download: " + std::to_string(t.total - t.base) +
                                    " bytes announced, " + std::to_string(t.space) + " available");
    return false;
  }
  return true;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!t->IsDownload()) {
    long long length = t->body.empty() ? Announced(t->easy) : -1;
    if (t->received + static_cast<long long>(n) > t->maxBodyBytes || length > t->maxBodyBytes) {
      t->RefuseSize();
      return 0;
    }
    // One allocation of the announced size instead of repeated doubling keeps the peak near the body size.
    if (length > 0) t->body.reserve(static_cast<size_t>(length));
    t->body.append(data, n);
    t->received += static_cast<long long>(n);
    PostProgress(*t, false);
    return n;
  }
  if (!t->decided && !Decide(*t)) return 0;
  long long after = t->received + static_cast<long long>(n);
  if (t->base + after > t->maxBodyBytes) {
    t->RefuseSize();
    return 0;
  }
  if (t->space >= 0 && after > t->space) {
    t->Refuse(HttpFailure::Disk, "Not enough free space for the download: " + std::to_string(after) + " bytes sent, " +
                                     std::to_string(t->space) + " available");
    return 0;
  }
  // Written as it arrives: the body never sits in memory.
  if (!t->file.IsOpen() && !t->OpenFile()) return 0;
  std::string error;
  if (!t->file.Write(std::string_view(data, n), &error)) {
    t->Refuse(HttpFailure::Disk, error);
    return 0;
  }
  t->received = after;
  PostProgress(*t, false);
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

  // A resumable download continues its partial file when that holds part of the same url's body.
  void PrepareResume(Transfer& t) {
    t.resuming = false;
    t.resumeFrom = 0;
    // Ranges are asked of web servers only.
    if (!t.options.resume || t.url.rfind("http", 0) != 0 || !t.MakeFolder()) return;
    std::string error;
    // Another download holding the partial file makes this one an ordinary download.
    if (!t.file.Resume(t.path, &error)) return;
    t.resuming = true;
    t.stored = ResumeInfo::Read(t.InfoPath());
    // A partial file of another size than the caller expects is part of another object.
    if (t.file.Written() > 0 && t.stored.url == t.url && t.stored.CanResume() && t.file.Written() < t.stored.total &&
        (t.options.size < 0 || t.stored.total == t.options.size)) {
      t.resumeFrom = t.file.Written();
      t.resumable = true;
    }
  }

  bool MakeEasy(Transfer& t) {
    CURL* e = curl_easy_init();
    if (!e) return false;
    t.easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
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
    if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Quimbaro/0.1");
    if (t.resumeFrom > 0) {
      // A plain range, not curl's resume: a server that sends the whole body instead is taken too.
      std::string range = std::to_string(t.resumeFrom) + "-";
      curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
      // The server sends the rest only while the object is unchanged, the whole body otherwise.
      bool strong = !t.stored.etag.empty() && t.stored.etag.rfind("W/", 0) != 0;
      std::string ifRange = "If-Range: " + (strong ? t.stored.etag : t.stored.lastModified);
      if (strong || !t.stored.lastModified.empty()) t.headers = curl_slist_append(t.headers, ifRange.c_str());
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    }
    return true;
  }

  // The server holds another object than the partial file's: the whole body is asked for again.
  bool Reissue(Transfer& t) {
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
    std::string error;
    if (!t.file.Restart(&error)) return false;
    std::error_code ec;
    std::filesystem::remove(t.InfoPath(), ec);
    t.restart = false;
    t.refetch = false;
    t.refusal.clear();
    t.restarted = true;
    t.resumable = false;
    t.decided = false;
    t.resumeFrom = 0;
    t.base = 0;
    t.total = -1;
    t.received = 0;
    t.errorText[0] = 0;
    if (!MakeEasy(t)) return false;
    curl_multi_add_handle(multi, t.easy);
    return true;
  }

  // The outcome of a finished transfer: the error text (empty on success) and its kind. A download's
  // body is checked here, off the main loop, before the request completes.
  std::string Outcome(Transfer& t, CURLcode code, HttpFailure* kind) {
    *kind = HttpFailure::None;
    if (t.IsDownload() && code == CURLE_OK && !t.decided) Decide(t);  // a body without a byte
    std::string error;
    if (!t.refusal.empty()) {
      error = t.refusal;
      *kind = t.refusalKind;
    } else if (code != CURLE_OK) {
      // curl's text can quote what the server sent (a redirect's host name, a header).
      error = Log::Escape(t.errorText[0] ? t.errorText : curl_easy_strerror(code));
      if (error.empty()) error = "Transfer failed";
      *kind = IsCertificateFailure(code) ? HttpFailure::Certificate : HttpFailure::Transfer;
    }
    if (!t.IsDownload()) return error;
    if (error.empty()) {
      long long size = t.base + t.received;
      if (size == 0) {
        error = "The server sent an empty body";
      } else if (t.total >= 0 && size != t.total) {
        error = "The body has " + std::to_string(size) + " bytes, the server announced " + std::to_string(t.total);
      } else if (t.options.size >= 0 && size != t.options.size) {
        error = "The body has " + std::to_string(size) + " bytes, " + std::to_string(t.options.size) + " were expected";
      } else if (t.options.acceptBody) {
        error = t.options.acceptBody(t.file.TemporaryPath());
      }
      if (error.empty() && !t.options.sha256.empty()) {
        std::string hash = Files::Sha256(t.file.TemporaryPath(), size, &error);
        if (!hash.empty() && hash != t.options.sha256) error = "The body's SHA-256 is not the expected one";
        t.refetch = !error.empty();
      }
      if (!error.empty()) {
        *kind = HttpFailure::Refused;
        // Bytes continued from a partial file may be what spoilt it.
        if (t.base > 0) t.refetch = true;
      }
    }
    return error;
  }

  // Puts a good download's file in place (flushed and renamed here, off the main loop) and ends
  // what a failed one leaves.
  void Store(Transfer& t, std::string& error, HttpFailure* kind) {
    if (!t.IsDownload()) return;
    if (error.empty()) {
      if (!t.file.Commit(&error)) {
        *kind = HttpFailure::Disk;
      } else {
        t.madeFolder = false;
        if (t.resuming) {
          std::error_code ec;
          std::filesystem::remove(t.InfoPath(), ec);
          t.resuming = false;
        }
      }
    }
    // Only a body cut short is worth continuing later; a refused one is gone for good.
    t.Release(*kind == HttpFailure::Transfer);
  }

  void Run() {
    std::map<uint64_t, std::unique_ptr<Transfer>> running;
    auto drop = [&](uint64_t id) {
      auto it = running.find(id);
      if (it == running.end()) return;
      curl_multi_remove_handle(multi, it->second->easy);
      curl_easy_cleanup(it->second->easy);
      it->second->Release(true);  // a cancelled resumable download continues next time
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
        t->url = p.url;
        t->maxBodyBytes = options.maxBodyBytes;
        long long own = p.file.empty() ? p.maxBytes : p.options.size >= 0 ? p.options.size : p.options.maxBytes;
        if (own >= 0 && own < t->maxBodyBytes) t->maxBodyBytes = own;
        t->path = p.file;
        t->options = std::move(p.options);
        if (t->IsDownload()) PrepareResume(*t);
        if (!MakeEasy(*t)) {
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
        long status = Status(t->easy);
        // A range the server cannot serve means the object changed under the partial file.
        bool changed = t->resumeFrom > 0 && (code == CURLE_RANGE_ERROR || status == 416);
        if ((t->restart || changed) && !t->restarted) {
          t->refusal.clear();
          if (Reissue(*t)) continue;
        }
        HttpFailure kind;
        std::string error = Outcome(*t, code, &kind);
        if (t->refetch && !t->restarted && Reissue(*t)) continue;
        Store(*t, error, &kind);
        PostProgress(*t, true);
        std::string body = error.empty() ? std::move(t->body) : std::string();
        MainQueue::Post([w = t->request, status, error = std::move(error), body = std::move(body), kind]() mutable {
          if (auto r = w.lock()) r->Complete(status, std::move(error), std::move(body), kind);
        });
        drop(t->id);
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [id, t] : running) {
      curl_multi_remove_handle(multi, t->easy);
      curl_easy_cleanup(t->easy);
      t->Release(true);
    }
  }
};

CurlHttp::CurlHttp(CurlHttpOptions options) : core_(std::make_shared<Core>()) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  core_->options = std::move(options);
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

std::shared_ptr<HttpRequest> CurlHttp::Get(const std::string& url, long long maxBytes) {
  return Start(url, {}, {}, maxBytes);
}

std::shared_ptr<HttpRequest> CurlHttp::Download(const std::string& url, const std::string& file,
                                                DownloadOptions options) {
  return Start(url, file, std::move(options), -1);
}

std::shared_ptr<HttpRequest> CurlHttp::Start(const std::string& url, const std::string& file, DownloadOptions options,
                                             long long maxBytes) {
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
    core_->pending.push_back({id, url, file, std::move(options), maxBytes, request});
  }
  core_->Wake();
  return request;
}
