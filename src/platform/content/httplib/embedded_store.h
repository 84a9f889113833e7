#pragma once
// The content store the app carries with it: serves the packaged videos over HTTP on 127.0.0.1, so the
// download, cache and play path runs for real without a remote store. Object names may encode
// subfolders as %2F ("challenges%2Fsilaba.mp4" is the file challenges/silaba.mp4 under the folder).
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class EmbeddedContentStore {
 public:
  EmbeddedContentStore();
  ~EmbeddedContentStore();  // stops serving
  EmbeddedContentStore(const EmbeddedContentStore&) = delete;
  EmbeddedContentStore& operator=(const EmbeddedContentStore&) = delete;

  // Serves folder on a free port of 127.0.0.1; false when the folder is missing or no port binds.
  bool Start(const std::string& folder);
  void Stop();
  // "http://127.0.0.1:PORT", empty when not serving.
  std::string Address() const;
  int RequestCount() const { return requests_.load(); }

  // The file an object name maps to, or empty when the name is not a plain relative path inside root.
  static std::string ResolveObject(const std::string& root, const std::string& decodedName);

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string root_;
  int port_ = 0;
  std::atomic<int> requests_{0};
};

// Starts the process-wide embedded store on folder (once) and returns its address, empty on failure.
std::string StartEmbeddedContentStore(const std::string& folder);
void StopEmbeddedContentStore();
