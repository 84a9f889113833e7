/*
 * Raises the per-frame hook while it has listeners, and runs ExecuteEvent after a delay through a
 * routine.
 */
#include "ui/simple_event.h"

#include "engine/engine.h"

namespace {
// Holds the component by reference, so the routine must not outlive it; ExecuteWithDelay starts it
// on that same component.
Routine Delayed(SimpleEvent& e, float time) {
  co_await WaitGameTime{time};
  e.ExecuteEvent();
}
}  // namespace

void SimpleEvent::OnFrame() {
  // A bound per-frame hook may change anything at any frame.
  if (!OnExecUpdate.HasListeners()) return;
  // Asked for only when someone listens, so an unbound component does not keep frames coming.
  Engine::RequestFrame();
  OnExecUpdate.Raise();
}

void SimpleEvent::ExecuteWithDelay(float time) { StartRoutine(Delayed(*this, time)); }

void SimpleEvent::Describe(TypeBuilder<SimpleEvent>& t) {
  t.Hook("OnExec", &SimpleEvent::OnExec)
      .Hook("OnExecCreated", &SimpleEvent::OnExecCreated)
      .Hook("OnExecStart", &SimpleEvent::OnExecStart)
      .Hook("OnExecUpdate", &SimpleEvent::OnExecUpdate)
      .Hook("OnExecQuit", &SimpleEvent::OnExecQuit)
      .Hook("OnExecDisable", &SimpleEvent::OnExecDisable)
      .Hook("OnExecEnable", &SimpleEvent::OnExecEnable)
      .Op("ExecuteEvent", &SimpleEvent::ExecuteEvent)
      .Op("ExecuteWithDelay", &SimpleEvent::ExecuteWithDelay);
}
