// Quimbaro: the companion app of the party board game.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "app/app.h"
#include "app/app_options.h"
#include "app/command_line.h"
#include "app/termination.h"
#include "engine/log.h"

namespace {
// Status of a run ended by a fault of the app itself.
constexpr int kInternalError = 70;

std::string Describe(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return Log::Escape(e.what());
  } catch (...) {
  }
  return "error desconocido";
}

// The last resort: one line and a plain exit, never an abort, for anything no part of the app
// caught (on the main thread through main's handler, on any other through terminate).
[[noreturn]] void Terminate() {
  std::fprintf(stderr, "quimbaro: error inesperado: %s\n", Describe(std::current_exception()).c_str());
  std::fflush(stderr);
  std::_Exit(kInternalError);
}
}  // namespace

int main(int argc, char** argv) {
  // glibc gives threads that allocate at once heap arenas of their own and never returns them: the
  // decoder, video and download threads of every challenge grew the app by over 200 MB in its first
  // minutes and some 40 MB an hour after. Two arenas keep it flat. MALLOC_ARENA_MAX still wins.
  if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
  std::set_terminate(Terminate);
  Termination::Install();
  try {
    AppOptions options;
    if (auto status = ParseCommandLine(argc, argv, options, std::cout, std::cerr)) return *status;
    const int status = RunApp(options);
    if (int signal = Termination::Requested()) return 128 + signal;
    return status;
  } catch (...) {
    std::cerr << "quimbaro: error inesperado: " << Describe(std::current_exception()) << std::endl;
    return kInternalError;
  }
}
