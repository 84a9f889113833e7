/*
 * Opens a shared library at most once per object and looks up symbols in it. One shared future
 * holds the whole state: invalid until the first request, then opening, open or failed. Preload
 * fills it from a background thread, Entry from the calling one, and whichever comes first
 * decides. A failed opening is kept too, so later calls to Entry report the same reason and do not
 * search again.
 */
#include "app/backend_module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {
fs::path ProgramDir() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}
}  // namespace

BackendModule::BackendModule(std::string file) : file_(std::move(file)) {}

// A preload still under way finishes before the module is forgotten: the thread must not outlive it.
BackendModule::~BackendModule() {
  if (opened_.valid()) opened_.wait();
}

std::vector<std::string> BackendModule::SearchPath() {
  std::vector<std::string> dirs;
  // A variable set to nothing counts as unset, so no empty folder name joins the search.
  if (const char* env = std::getenv("QB_MODULE_DIR"); env && *env) dirs.push_back(env);
  dirs.push_back((ProgramDir() / "modules").string());
  dirs.push_back((ProgramDir() / QB_MODULE_RELATIVE_DIR).lexically_normal().string());
  return dirs;
}

BackendModule::Opened BackendModule::Open(const std::string& file) {
  Opened result;
  std::string reasons;
  for (const std::string& dir : SearchPath()) {
    fs::path path = fs::path(dir) / file;
    std::error_code ec;
    // A folder without the file is passed over silently. A file that is there but fails to load
    // leaves its reason, and the search goes on to the next folder.
    if (!fs::exists(path, ec)) continue;
    // At once and on its own: a symbol missing shows now, and the module's libraries stay its own.
    result.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (result.handle) return result;
    const char* why = dlerror();
    reasons += std::string(reasons.empty() ? "" : "; ") + (why ? why : path.string());
  }
  result.error = reasons.empty() ? file + " not found" : reasons;
  return result;
}

void BackendModule::Preload() {
  if (opened_.valid()) return;
  opened_ = std::async(std::launch::async, &BackendModule::Open, file_).share();
}

void* BackendModule::Entry(const char* symbol, std::string* error) {
  // Deferred work runs inside get() below, on this thread, so no second thread is started just to
  // be waited for.
  if (!opened_.valid()) opened_ = std::async(std::launch::deferred, &BackendModule::Open, file_).share();
  const Opened& opened = opened_.get();
  if (!opened.handle) {
    if (error) *error = opened.error;
    return nullptr;
  }
  void* entry = dlsym(opened.handle, symbol);
  if (!entry && error) *error = file_ + " has no " + symbol;
  return entry;
}
