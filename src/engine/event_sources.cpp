/*
 * Keeps one process-wide list of source pointers that it does not own, polls them, and merges what
 * a sleeping loop must wait on.
 */
#include "engine/event_sources.h"

#include <algorithm>

namespace {
std::vector<EventSource*>& Sources() {
  static std::vector<EventSource*> sources;
  return sources;
}
}  // namespace

void EventSources::Add(EventSource* source) {
  auto& all = Sources();
  if (std::find(all.begin(), all.end(), source) == all.end()) all.push_back(source);
}

void EventSources::Remove(EventSource* source) { std::erase(Sources(), source); }

void EventSources::PollAll() {
  // A source may add or remove sources while it is polled.
  auto snapshot = Sources();
  // The live list is searched again before each call, so a source removed earlier in this pass is
  // not touched, and one added meanwhile waits for the next pass.
  for (EventSource* s : snapshot)
    if (std::find(Sources().begin(), Sources().end(), s) != Sources().end()) s->Poll();
}

std::vector<int> EventSources::WakeFds() {
  std::vector<int> fds;
  for (EventSource* s : Sources()) {
    auto more = s->WakeFds();
    fds.insert(fds.end(), more.begin(), more.end());
  }
  return fds;
}

std::optional<double> EventSources::SecondsUntilDue() {
  std::optional<double> earliest;
  for (EventSource* s : Sources()) {
    auto due = s->SecondsUntilDue();
    // Sources reporting none, 2.0 and 0.5 give 0.5.
    if (due && (!earliest || *due < *earliest)) earliest = due;
  }
  return earliest;
}
