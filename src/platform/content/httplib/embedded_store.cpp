/*
 * Serves the files of one folder from an httplib server whose accept loop has its own thread. Each
 * request's name goes through ResolveObject, and the file it yields is streamed piece by piece.
 * Start ends any earlier run, binds, launches the thread and waits for the loop; Stop takes these
 * down in the reverse order. The free functions at the end keep one process-wide instance behind a
 * mutex.
 */
#include "platform/content/httplib/embedded_store.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/log.h"
#include "platform/http/url_mask.h"

namespace fs = std::filesystem;

namespace {
std::string ContentType(const std::string& path) {
  auto ext = fs::path(path).extension().string();
  if (ext == ".mp4" || ext == ".m4v") return "video/mp4";
  if (ext == ".webm") return "video/webm";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".json") return "application/json";
  return "application/octet-stream";
}
}  // namespace

EmbeddedContentStore::EmbeddedContentStore() = default;

EmbeddedContentStore::~EmbeddedContentStore() { Stop(); }

std::string EmbeddedContentStore::ResolveObject(const std::string& root, const std::string& decodedName) {
  std::string name = decodedName;
  // One leading slash goes; a second would leave an empty first segment, which the loop refuses.
  if (!name.empty() && name.front() == '/') name.erase(0, 1);
  if (name.empty()) return {};
  // Every segment must be an ordinary name: no empty, ".", ".." or hidden segments, no backslashes or NULs.
  size_t start = 0;
  // The <= lets a trailing slash yield a last empty segment: for "a/" start becomes 2, the size,
  // and the name is refused.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string seg = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (seg.empty() || seg.front() == '.' || seg.find('\\') != std::string::npos || seg.find('\0') != std::string::npos)
      return {};
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::error_code ec;
  // Root and file are both resolved, so that a root reached through a symbolic link still compares
  // as the file's parent.
  fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return {};
  fs::path file = fs::weakly_canonical(base / name, ec);
  if (ec) return {};
  // A symbolic link inside the folder must not lead out of it either.
  auto rel = file.lexically_relative(base);
  // With base /v, a link to /etc/x gives "../etc/x", whose first element is "..".
  if (rel.empty() || *rel.begin() == "..") return {};
  if (!fs::is_regular_file(file, ec)) return {};
  return file.string();
}

bool EmbeddedContentStore::Start(const std::string& folder) {
  // The old thread must be joined before thread_ is assigned again, since assigning to a joinable
  // std::thread terminates the program.
  Stop();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    Log::Error("Store folder missing: " + folder);
    return false;
  }
  root_ = folder;
  server_ = std::make_unique<httplib::Server>();
  // Runs on the server's threads, hence the atomic counter; root_ must not change while the server
  // runs.
  server_->Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    ++requests_;
    Log::Info("Store GET " + Log::Escape(MaskUrlQuery(req.target.empty() ? req.path : req.target)));
    // req.path is already percent-decoded, so %2F has become a folder separator here.
    std::string file = ResolveObject(root_, req.path);
    if (file.empty()) {
      res.status = 404;
      return;
    }
    std::error_code sizeError;
    // The error-code form turns a file that vanished after ResolveObject into a 404 instead of an
    // exception.
    auto size = fs::file_size(file, sizeError);
    if (sizeError) {
      res.status = 404;
      return;
    }
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (!*in) {
      res.status = 404;
      return;
    }
    // Streamed in chunks so a large video never sits whole in the server's memory; ranges work too.
    res.set_content_provider(static_cast<size_t>(size), ContentType(file),
                             [in](size_t offset, size_t length, httplib::DataSink& sink) {
                               char chunk[64 * 1024];
                               // A read that came up short leaves the stream failed, and seekg
                               // does nothing on a failed stream.
                               in->clear();
                               in->seekg(static_cast<std::streamoff>(offset));
                               // httplib calls again with a higher offset until the range is
                               // served: 150000 bytes go out as 65536, 65536 and 18928.
                               size_t n = std::min(length, sizeof chunk);
                               in->read(chunk, static_cast<std::streamsize>(n));
                               auto got = in->gcount();
                               // Ends the transfer when the file has become shorter than the
                               // announced size.
                               if (got <= 0) return false;
                               return sink.write(chunk, static_cast<size_t>(got));
                             });
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    Log::Error("Store cannot bind a port");
    server_.reset();
    return false;
  }
  // The thread holds a bare pointer, so server_ must outlive it.
  thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
  // stop() only reaches a server that is already running, so wait for the accept loop to start.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  return true;
}

void EmbeddedContentStore::Stop() {
  // stop() makes the accept loop return, the join waits for that, and only then may the server be
  // destroyed. Each step is skipped when there is nothing to stop.
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  port_ = 0;
}

std::string EmbeddedContentStore::Address() const {
  if (!server_ || port_ <= 0) return {};
  return "http://127.0.0.1:" + std::to_string(port_);
}

namespace {
std::mutex gStoreMutex;
std::unique_ptr<EmbeddedContentStore> gStore;
}  // namespace

std::string StartEmbeddedContentStore(const std::string& folder) {
  std::lock_guard lock(gStoreMutex);
  if (!gStore) {
    auto store = std::make_unique<EmbeddedContentStore>();
    // A failed start leaves gStore empty, so the next call tries again. Once it runs, the folder
    // of later calls is ignored.
    if (!store->Start(folder)) return {};
    gStore = std::move(store);
  }
  return gStore->Address();
}

void StopEmbeddedContentStore() {
  std::lock_guard lock(gStoreMutex);
  gStore.reset();
}
