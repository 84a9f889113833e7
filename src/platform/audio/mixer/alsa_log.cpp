/*
 * Turns libasound's error callback into one debug log line, expanding the printf-style arguments
 * into a fixed buffer first.
 */
#include "platform/audio/mixer/alsa_log.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/log.h"

namespace {
void ToLog(const char* file, int line, const char* function, int, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // A message over 511 characters is cut but still null-terminated.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log::Debug(std::string("ALSA lib ") + (file ? file : "?") + ":" + std::to_string(line) + ":(" +
             (function ? function : "?") + ") " + Log::Escape(text));
}
}  // namespace

void RouteAlsaMessagesToLog() { snd_lib_error_set_handler(&ToLog); }
