/*
 * Passes a component's switch and routine calls on to the current engine; with no engine, starting
 * a routine gives handle 0.
 */
#include "engine/component.h"

#include "engine/engine.h"
#include "engine/object.h"

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Engine* engine = Engine::Current();
  // Until the object is live and active only the flag changes; Engine::ActivateAll reads it later.
  if (!engine || !object_ || !object_->IsLive() || !object_->ActiveInHierarchy() || destroyed_) return;
  if (on) {
    engine->Activate(*object_);
  } else if (running_) {
    // Unlike Engine::Deactivate, this does not stop the component's routines.
    running_ = false;
    OnDisabled();
  }
}

const FrameTime& Component::Time() const { return Engine::CurrentTime(); }

RoutineHandle Component::StartRoutine(Routine routine) {
  Engine* engine = Engine::Current();
  if (!engine) return 0;
  return engine->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  if (Engine* engine = Engine::Current()) engine->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
  if (Engine* engine = Engine::Current()) engine->Routines().StopOwnedBy(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
  Engine* engine = Engine::Current();
  // 0 is the handle of a routine that never started.
  return engine && handle && engine->Routines().IsRunning(handle);
}
