#pragma once
// The runtime: owns the open scene and the objects kept across scenes, runs the frame
// (posted work, first runs, every-frame moments, routines, systems, deferred destroys and scene
// swaps) and loads scenes by name from assets/scenes/NAME.json. One Engine exists at a time.
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "engine/object.h"
#include "engine/routine.h"

struct TypeInfo;

class Engine {
 public:
  explicit Engine(const Clock& clock);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current() { return current_; }
  // The running engine's frame time; a clock that never moves when no engine runs.
  static const FrameTime& CurrentTime();

  // One frame of dt seconds of game time.
  void Frame(double dt);
  // Game time that passed without frames while nothing moved (the app's loop slept): timed waits
  // count it, the next frame's delta does not, so nothing that starts then jumps ahead.
  void PassIdleTime(double seconds) {
    if (seconds > 0) time_.Pass(seconds);
  }

  // A live root object in the open scene.
  Object* CreateObject(std::string name);
  // Builds objects from a description ({"objects": [...]}) into the open scene and makes them
  // live; returns the roots, or nothing with the error logged.
  std::vector<Object*> Spawn(const nlohmann::json& description, const std::string& label = "spawned");
  // A copy of a template (from its scene description) as a child of parent; null on error.
  Object* Instantiate(const Object& source, Object* parent);

  // The open scene's roots, then the kept ones.
  std::vector<Object*> Roots() const;
  Object* Find(const std::string& path) const;  // "Canvas/Timer" or "@Canvas/Timer" (engine/paths.h)
  // First component of that type in the live world, preferring running ones.
  Component* FindComponent(const TypeInfo& type) const;
  template <class T>
  T* FindComponent() const {
    T* fallback = nullptr;
    for (Component* c : AllComponents()) {
      if (auto* t = dynamic_cast<T*>(c)) {
        if (c->IsRunning()) return t;
        if (!fallback) fallback = t;
      }
    }
    return fallback;
  }
  std::vector<Component*> AllComponents() const;

  // Scenes, by name. LoadSceneNow replaces the open scene at once and returns false (with one
  // error line logged) when the scene cannot be loaded; the open scene then stays.
  bool LoadSceneNow(const std::string& name);
  void LoadScene(const std::string& name);       // at the end of this frame
  void LoadSceneAsync(const std::string& name);  // read off the main loop, swapped in a later frame
  bool SceneLoadPending() const { return pendingLoad_.has_value() || asyncLoad_.valid(); }
  const std::string& ActiveSceneName() const { return sceneName_; }
  // Loads a description as if it were a named scene (tests).
  bool LoadSceneFromDescription(const nlohmann::json& description, const std::string& name);

  RoutineScheduler& Routines() { return routines_; }
  const FrameTime& Time() const { return time_; }

  // Asked after a frame: whether the next one is needed `soon` (something moves or waits a frame:
  // a frame was requested, a component was switched on, a routine waits a frame or a condition,
  // work was posted, a component awaits its first run, a scene is loading), otherwise the real time
  // (the clock's) at which the earliest timed routine wait or event source timer ends, infinity
  // when none. Until then only input and work posted
  // from other threads change anything, so the app's loop may sleep.
  struct FrameDue {
    bool soon = false;
    double at;
  };
  FrameDue NextFrameDue() const;
  // Called during a frame by what will change something in the next one too (a running tween, a
  // scrolling texture, a per-frame hook, moving colliders).
  static void RequestFrame() {
    if (current_) current_->frameRequested_ = true;
  }

  // Work run every frame after the routines (physics and the like); returns an id for removal.
  int AddFrameSystem(std::function<void()> step);
  void RemoveFrameSystem(int id);

  // Trigger contact, raised by the physics system on every running component of `self`.
  static void RaiseTrigger(Object& self, Object& other, bool entered);

  // Raises OnQuit on every created component (the app is ending).
  void Quit();
  bool QuitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  // Called by objects and components; not for general use.
  void ScheduleDestroy(Object* object);
  void ScheduleRemove(Component* component);
  void Keep(Object* root);
  void QueueFirstRun(Component* c);
  void Activate(Object& root);  // OnCreated then OnEnabled for the subtree, as the README says
  void ActivateAll(const std::vector<Object*>& roots);
  void Deactivate(Object& root);  // OnDisabled and abandoned routines for the subtree

 private:
  void RunFirstRuns();
  void RunFrameMoments();
  void EndOfFrame();
  void FlushPending();  // deferred removals and destroys, until none are left
  static void MarkLive(Object& o);
  static void MarkDestroyed(Object& o);
  void DestroyNow(Object* object);
  bool SwapIn(const nlohmann::json& description, const std::string& name, const std::string& label);
  void UnloadScene();
  std::vector<Object*> AddRoots(std::vector<std::unique_ptr<Object>> roots);  // live, in the open scene
  std::unique_ptr<Object> TakeRoot(Object* root);

  static inline Engine* current_ = nullptr;
  FrameTime time_;
  RoutineScheduler routines_{time_};
  std::string sceneName_;
  std::vector<std::unique_ptr<Object>> sceneRoots_;
  std::vector<std::unique_ptr<Object>> keptRoots_;
  std::vector<Object*> pendingDestroy_;
  std::vector<Component*> pendingRemove_;
  std::vector<std::pair<Component*, std::weak_ptr<const bool>>> firstRuns_;
  std::optional<std::string> pendingLoad_;
  struct AsyncResult {
    std::optional<nlohmann::json> description;
    std::string error;
  };
  std::future<AsyncResult> asyncLoad_;
  std::string asyncName_;
  std::map<int, std::function<void()>> systems_;
  int nextSystemId_ = 1;
  bool quitRequested_ = false;
  bool frameRequested_ = false;
};
