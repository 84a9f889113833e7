// Preloaded into a measured program (LD_PRELOAD): writes "main SECONDS" when main() is about to
// run (every shared library loaded and initialised), then "frame SECONDS" once the first rendered
// frame is presented or read back and "objects N", the shared objects loaded by then, to the file
// descriptor in QB_PROBE_FD. Seconds are CLOCK_MONOTONIC, the clock the benchmark reads before it
// starts the program.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void Write(const char* line, int n) {
  const char* fd = getenv("QB_PROBE_FD");
  if (fd && write(atoi(fd), line, (size_t)n) < 0) return;
}

static void Report(const char* what) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  char line[64];
  int n = snprintf(line, sizeof line, "%s %lld.%09ld\n", what, (long long)t.tv_sec, t.tv_nsec);
  Write(line, n);
}

static int CountObject(struct dl_phdr_info* info, size_t size, void* count) {
  (void)info;
  (void)size;
  ++*(int*)count;
  return 0;
}

typedef int (*MainFn)(int, char**, char**);
static MainFn realMain;
static int ProbedMain(int argc, char** argv, char** env) {
  Report("main");
  return realMain(argc, argv, env);
}

int __libc_start_main(MainFn main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
  typedef int (*StartFn)(MainFn, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);
  StartFn real = (StartFn)dlsym(RTLD_NEXT, "__libc_start_main");
  realMain = main;
  return real(ProbedMain, argc, argv, init, fini, rtld_fini, stack_end);
}

static int framed;
static void FirstFrame(void) {
  if (framed) return;
  framed = 1;
  Report("frame");
  int objects = 0;
  dl_iterate_phdr(CountObject, &objects);
  char line[32];
  Write(line, snprintf(line, sizeof line, "objects %d\n", objects));
}

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Rect SDL_Rect;

void SDL_RenderPresent(SDL_Renderer* renderer) {
  void (*real)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  FirstFrame();
}

int SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, unsigned format, void* pixels, int pitch) {
  int (*real)(SDL_Renderer*, const SDL_Rect*, unsigned, void*, int) =
      (int (*)(SDL_Renderer*, const SDL_Rect*, unsigned, void*, int))dlsym(RTLD_NEXT, "SDL_RenderReadPixels");
  int r = real(renderer, rect, format, pixels, pitch);
  FirstFrame();
  return r;
}
