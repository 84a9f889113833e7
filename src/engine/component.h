#pragma once
// Base of every component. The engine calls the moments in the order written in
// src/engine/README.md. A component belongs to one Object and never outlives it.
#include <memory>
#include <optional>
#include <string>

#include "engine/routine.h"

class FrameTime;
class Object;

class Component {
 public:
  virtual ~Component() = default;

  Object& object() const { return *object_; }
  // The component's own switch; it runs only when enabled and its object is active in the hierarchy.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, and its object is live and active: the moments of a running component apply.
  bool IsRunning() const { return running_; }

  // The frame time of the engine running the component (game time, real time, the frame's delta).
  const FrameTime& Time() const;

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

  // Text shown by this component, for components that show one (a label); the driver prints it.
  virtual std::optional<std::string> DisplayText() const { return std::nullopt; }
  virtual bool SetDisplayText(const std::string&) { return false; }

  // Alive while the component exists; bindings hold a weak copy so they never call a destroyed one.
  std::weak_ptr<const bool> AliveToken() const { return alive_; }

 protected:
  virtual void OnCreated() {}
  virtual void OnFirstRun() {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnFrame() {}
  virtual void OnTriggerEntered(Object& /*other*/) {}
  virtual void OnTriggerExited(Object& /*other*/) {}
  virtual void OnQuit() {}
  virtual void OnDestroyed() {}
  // A single-instance manager refuses a second instance (which then destroys its object).
  virtual bool ClaimInstance() { return true; }

 private:
  friend class Object;
  friend class Engine;
  friend class Lifecycle;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool running_ = false;
  bool firstRunDone_ = false;
  bool firstRunQueued_ = false;
  bool destroyed_ = false;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};
