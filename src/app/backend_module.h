#pragma once
// A backend built as a shared module (qb_backend MODULE in cmake/Quimbaro.cmake), opened when
// first needed so its libraries stay out of start-up. The app preloads it on a background thread
// once its first frame is up; a use before that opens it there and then. Modules are looked for in
// $QB_MODULE_DIR, then beside the program (modules/), then where they are installed. Opened
// modules stay for the whole run. Main thread only.
#include <future>
#include <string>
#include <vector>

class BackendModule {
 public:
  explicit BackendModule(std::string file);  // "quimbaro-video.so"
  ~BackendModule();
  BackendModule(const BackendModule&) = delete;
  BackendModule& operator=(const BackendModule&) = delete;

  const std::string& File() const { return file_; }
  // Starts opening it on a background thread; nothing when it is open or opening already.
  void Preload();
  // The entry point `symbol` of the module, opening the module now if need be (waiting for a
  // preload under way); null, with the reason in `error`, when it cannot be opened.
  void* Entry(const char* symbol, std::string* error);
  // Folders searched, in order.
  static std::vector<std::string> SearchPath();

 private:
  struct Opened {
    void* handle = nullptr;
    std::string error;
  };
  static Opened Open(const std::string& file);
  std::string file_;
  std::shared_future<Opened> opened_;
};
