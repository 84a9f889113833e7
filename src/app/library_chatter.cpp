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
  if (verbose) return;
  // OpenCV (the camera) and the sound server's client library (PipeWire, under the video's sound)
  // write their warnings straight to the terminal; a level set by the user wins.
  setenv("OPENCV_LOG_LEVEL", "SILENT", 0);
  setenv("PIPEWIRE_DEBUG", "0", 0);
}
