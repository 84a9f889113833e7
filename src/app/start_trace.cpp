/*
 * Sends each mark with one write call from a stack buffer, and does nothing without a usable
 * descriptor.
 */
#include "app/start_trace.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
int TraceFd() {
  // Read once, at the first mark: "7" gives 7, while "7x", "2" and "1024" give -1.
  static const int fd = [] {
    const char* v = std::getenv("QB_START_TRACE_FD");
    if (!v || !*v) return -1;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return *end == '\0' && n > 2 && n < 1024 ? int(n) : -1;
  }();
  return fd;
}

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
}  // namespace

void StartTrace(const char* step) {
  const int fd = TraceFd();
  if (fd < 0) return;
  char line[160];
  int n = std::snprintf(line, sizeof line, "step.%s %.9f\ncpu.%s %.9f\n", step, Seconds(CLOCK_MONOTONIC), step,
                        Seconds(CLOCK_THREAD_CPUTIME_ID));
  // snprintf returns the untruncated length, so the write is capped at the 159 characters held.
  if (n > 0 && write(fd, line, size_t(std::min(n, int(sizeof line) - 1))) < 0) return;
}
