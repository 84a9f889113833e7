#include "app/library_chatter.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"

namespace {
void SdlLine(void*, int, SDL_LogPriority, const char* message) {
  Log::Debug(std::string("SDL: ") + (message ? message : ""));
}

}  // namespace

void RouteLibraryChatter(bool verbose) {
  SDL_LogSetOutputFunction(SdlLine, nullptr);
  // OpenCV (the camera) writes its warnings straight to the terminal; one set by the user wins.
  if (!verbose) setenv("OPENCV_LOG_LEVEL", "SILENT", 0);
}
