/*
 * Carries object trees from building to destruction and drives their components frame by frame.
 * Built trees enter as roots, are marked live and go through ActivateAll, which creates and
 * enables components and queues their first runs for RunFirstRuns. Scheduled destroys, scheduled
 * removals and requested scene loads wait until EndOfFrame, where FlushPending and then SwapIn act
 * on them. Callbacks can change the world while it is being walked, so the walks work on copied
 * lists, and several pair each component with its alive token.
 */
#include "engine/engine.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "engine/assets.h"
#include "engine/event_sources.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/paths.h"
#include "engine/registry.h"
#include "engine/scene_builder.h"

namespace {
// Walks parents before children. With activeOnly, a switched-off object cuts off its whole
// subtree, even children that are themselves on. The result holds raw pointers, so a caller that
// runs callbacks must check that each component still exists.
void CollectComponents(Object& o, bool activeOnly, std::vector<Component*>& out) {
  if (activeOnly && !o.activeSelf()) return;
  for (auto& c : o.components()) out.push_back(c.get());
  for (auto& child : o.children()) CollectComponents(*child, activeOnly, out);
}

}  // namespace

Engine::Engine(const Clock& clock) : time_(clock) { current_ = this; }

const FrameTime& Engine::CurrentTime() {
  // The clock is declared before the frame time because FrameTime keeps only a reference to it.
  static const ManualClock still;
  static const FrameTime never(still);
  return current_ ? current_->time_ : never;
}

Engine::~Engine() {
  // Scene objects go before kept ones, and both go while the routine scheduler and current_ still
  // work, because OnDisabled and OnDestroyed may use them.
  UnloadScene();
  while (!keptRoots_.empty()) DestroyNow(keptRoots_.back().get());
  routines_.Clear();
  MainQueue::Clear();
  if (current_ == this) current_ = nullptr;
}

void Engine::Frame(double dt) {
  current_ = this;
  // Cleared at the start, not the end, so that a request made during this frame is still set when
  // NextFrameDue is asked afterwards.
  frameRequested_ = false;
  time_.Advance(dt);
  MainQueue::Drain();
  EventSources::PollAll();
  RunFirstRuns();
  RunFrameMoments();
  routines_.Step();
  // Steps run from a copy, so one may add or remove systems. An added system starts next frame,
  // and one removed by an earlier step still runs this time.
  auto systems = systems_;
  for (auto& [id, step] : systems) step();
  EndOfFrame();
}

Engine::FrameDue Engine::NextFrameDue() const {
  // Routine waits come in two kinds, real time and game time, and due.at is on the real clock. A
  // game wait ending at 12 when game time is 10 and real time is 100 becomes 100 + (12 - 10) =
  // 102.
  const RoutineScheduler::Due routines = routines_.NextDue();
  FrameDue due{false, routines.realTime};
  // Game time follows real time while the loop sleeps (nothing moves that a long frame would spoil).
  due.at = std::min(due.at, time_.RealTime() + (routines.gameTime - time_.GameTime()));
  // Outside sources with timers of their own (an ad's countdown, a notification coming due).
  if (auto source = EventSources::SecondsUntilDue())
    due.at = std::min(due.at, time_.RealTime() + std::max(0.0, *source));
  due.soon = frameRequested_ || routines.nextFrame || !firstRuns_.empty() || SceneLoadPending() ||
             !pendingDestroy_.empty() || !pendingRemove_.empty() || !MainQueue::Empty() || due.at <= time_.RealTime();
  return due;
}

Object* Engine::CreateObject(std::string name) {
  std::vector<std::unique_ptr<Object>> one;
  one.push_back(std::make_unique<Object>(std::move(name)));
  auto roots = AddRoots(std::move(one));
  ActivateAll(roots);
  return roots.front();
}

std::vector<Object*> Engine::Spawn(const nlohmann::json& description, const std::string& label) {
  auto built = SceneBuilder::Build(description, label, Roots());
  if (!built.error.empty()) {
    Log::Error(built.error);
    return {};
  }
  auto roots = AddRoots(std::move(built.roots));
  ActivateAll(roots);
  return roots;
}

// Ownership moves into sceneRoots_, but the objects stay at their addresses, so the returned
// pointers remain good. Nothing is activated here; callers pass the result to ActivateAll.
std::vector<Object*> Engine::AddRoots(std::vector<std::unique_ptr<Object>> roots) {
  std::vector<Object*> added;
  for (auto& r : roots) {
    added.push_back(r.get());
    MarkLive(*r);
    sceneRoots_.push_back(std::move(r));
  }
  return added;
}

// The copy is rebuilt from the description the source was built from, so changes made to the
// source at run time are not read from its live state. With a parent, AdoptChild takes ownership
// and the copy never enters sceneRoots_.
Object* Engine::Instantiate(const Object& source, Object* parent) {
  if (source.Source().is_null()) {
    Log::Error("Cannot copy " + source.Path() + ": it was not built from a scene description");
    return nullptr;
  }
  auto built = SceneBuilder::BuildOne(source.Source(), "copy of " + source.Path(), Roots(), parent);
  if (!built.error.empty()) {
    Log::Error(built.error);
    return nullptr;
  }
  if (parent) return parent->AdoptChild(std::move(built.roots.front()));
  auto roots = AddRoots(std::move(built.roots));
  ActivateAll(roots);
  return roots.front();
}

std::vector<Object*> Engine::Roots() const {
  std::vector<Object*> out;
  for (auto& r : sceneRoots_) out.push_back(r.get());
  for (auto& r : keptRoots_) out.push_back(r.get());
  return out;
}

Object* Engine::Find(const std::string& path) const { return PathResolver(Roots()).FindObject(path); }

std::vector<Component*> Engine::AllComponents() const {
  std::vector<Component*> out;
  for (Object* root : Roots()) CollectComponents(*root, false, out);
  return out;
}

// Returns the first running match at once; otherwise the first match that is not running, or null.
// Components of objects already marked for destruction are skipped although they still exist.
Component* Engine::FindComponent(const TypeInfo& type) const {
  Component* fallback = nullptr;
  for (Component* c : AllComponents()) {
    if (c->object().IsDestroyed() || !type.isInstance(*c)) continue;
    if (c->IsRunning()) return c;
    if (!fallback) fallback = c;
  }
  return fallback;
}

bool Engine::LoadSceneNow(const std::string& name) {
  std::string error;
  std::string label = "Scene '" + name + "'";
  bool safe = !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
  auto file = Assets::Path("scenes/" + name + ".json");
  std::error_code ec;  // a name too long for the file system is just not a scene
  if (!safe || !std::filesystem::exists(file, ec)) {
    Log::Error(label + ": no such scene");
    return false;
  }
  auto description = SceneBuilder::ReadDescription(file, &error);
  if (!description) {
    Log::Error(label + ": " + error);
    return false;
  }
  return SwapIn(*description, name, label + " (" + file.string() + ")");
}

bool Engine::LoadSceneFromDescription(const nlohmann::json& description, const std::string& name) {
  return SwapIn(description, name, "Scene '" + name + "'");
}

void Engine::LoadScene(const std::string& name) { pendingLoad_ = name; }

void Engine::LoadSceneAsync(const std::string& name) {
  asyncName_ = name;
  auto file = Assets::Path("scenes/" + name + ".json");
  // The task holds its own copies of the path and name and returns its result through the future,
  // so it touches no engine state from the other thread.
  asyncLoad_ = std::async(std::launch::async, [file, name] {
    AsyncResult r;
    std::error_code ec;
    if (name.empty() || name.find('/') != std::string::npos || !std::filesystem::exists(file, ec)) {
      r.error = "no such scene";
      return r;
    }
    r.description = SceneBuilder::ReadDescription(file, &r.error);
    return r;
  });
}

// The new scene is built in full before the old one is touched, so a failed build leaves the open
// scene as it was. The builder is given only the kept roots, since the old scene's roots are about
// to go.
bool Engine::SwapIn(const nlohmann::json& description, const std::string& name, const std::string& label) {
  std::vector<Object*> kept;
  for (auto& r : keptRoots_) kept.push_back(r.get());
  auto built = SceneBuilder::Build(description, label, kept);
  if (!built.error.empty()) {
    Log::Error(built.error);
    return false;
  }
  // Finish what the old scene asked for before it goes.
  FlushPending();
  UnloadScene();
  sceneName_ = name;
  ActivateAll(AddRoots(std::move(built.roots)));
  return true;
}

// DestroyNow takes the root out of sceneRoots_, which is what ends this loop. A root added by a
// callback meanwhile is destroyed too.
void Engine::UnloadScene() {
  while (!sceneRoots_.empty()) DestroyNow(sceneRoots_.back().get());
}

void Engine::Activate(Object& root) { ActivateAll({&root}); }

// Every component of the given trees is created before any of them is enabled.
void Engine::ActivateAll(const std::vector<Object*>& roots) {
  std::vector<Component*> list;
  for (Object* root : roots)
    if (!root->IsDestroyed() && root->ActiveInHierarchy()) CollectComponents(*root, true, list);
  // A callback may free components later in the list, so the token must be tested before the
  // pointer is used.
  std::vector<std::weak_ptr<const bool>> tokens;
  for (Component* c : list) tokens.push_back(c->AliveToken());
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (tokens[i].expired() || c->created_ || c->destroyed_ || c->object().IsDestroyed()) continue;
    // Set before any callback, so a nested activation does not create the component twice. A
    // refused instance gets it reset, and DestroyNow then raises no OnDestroyed for it.
    c->created_ = true;
    if (!c->ClaimInstance()) {
      c->created_ = false;
      Object::Destroy(&c->object());
      continue;
    }
    c->OnCreated();
  }
  // The state is checked again because an OnCreated may have disabled a component, switched its
  // object off or destroyed it.
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (tokens[i].expired() || !c->created_ || !c->enabled_ || c->running_ || c->destroyed_) continue;
    if (c->object().IsDestroyed() || !c->object().ActiveInHierarchy()) continue;
    c->running_ = true;
    // Whatever it does every frame starts with the next one, even when it was switched on after
    // this frame's moments (by a routine, a system or posted work).
    frameRequested_ = true;
    c->OnEnabled();
    if (!c->firstRunDone_) QueueFirstRun(c);
  }
}

// created_ and firstRunDone_ stay set, so a later activation raises OnEnabled again but not
// OnCreated, nor a first run that already happened. Routines are stopped even for components that
// were not running.
void Engine::Deactivate(Object& root) {
  std::vector<Component*> list;
  CollectComponents(root, false, list);
  for (Component* c : list) {
    if (c->running_) {
      c->running_ = false;
      c->OnDisabled();
    }
    routines_.StopOwnedBy(c);
  }
}

void Engine::QueueFirstRun(Component* c) {
  if (c->firstRunQueued_) return;
  c->firstRunQueued_ = true;
  firstRuns_.emplace_back(c, c->AliveToken());
}

void Engine::RunFirstRuns() {
  // The queue is emptied first, so first runs queued by these callbacks wait for the next frame.
  auto batch = std::move(firstRuns_);
  firstRuns_.clear();
  for (auto& [c, token] : batch) {
    if (token.expired()) continue;
    c->firstRunQueued_ = false;
    // A component switched off while waiting loses its place, but firstRunQueued_ is already
    // cleared, so enabling it again queues it anew.
    if (!c->running_ || c->firstRunDone_) continue;
    c->firstRunDone_ = true;
    c->OnFirstRun();
  }
}

void Engine::RunFrameMoments() {
  // Objects added by an OnFrame are not in this list. A listed component enabled during the walk
  // is held back by firstRunDone_ until its first run has happened.
  std::vector<Component*> list;
  for (Object* root : Roots()) CollectComponents(*root, true, list);
  std::vector<std::weak_ptr<const bool>> tokens;
  for (Component* c : list) tokens.push_back(c->AliveToken());
  for (size_t i = 0; i < list.size(); ++i)
    if (!tokens[i].expired() && list[i]->running_ && list[i]->firstRunDone_) list[i]->OnFrame();
}

// The whole subtree is marked at once, so lookups and activation skip it, while the memory stays
// valid until the flush.
void Engine::ScheduleDestroy(Object* object) {
  if (object->IsDestroyed()) return;
  MarkDestroyed(*object);
  pendingDestroy_.push_back(object);
}

// Kept free of duplicates because the flush frees the component, and a second entry would then
// point at freed memory.
void Engine::ScheduleRemove(Component* component) {
  if (std::find(pendingRemove_.begin(), pendingRemove_.end(), component) == pendingRemove_.end())
    pendingRemove_.push_back(component);
}

void Engine::Keep(Object* root) {
  for (auto it = sceneRoots_.begin(); it != sceneRoots_.end(); ++it) {
    if (it->get() == root) {
      keptRoots_.push_back(std::move(*it));
      sceneRoots_.erase(it);
      return;
    }
  }
}

std::unique_ptr<Object> Engine::TakeRoot(Object* root) {
  for (auto* list : {&sceneRoots_, &keptRoots_}) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      if (it->get() == root) {
        auto owned = std::move(*it);
        list->erase(it);
        return owned;
      }
    }
  }
  return nullptr;
}

// Works in passes over the subtree: every running component gets OnDisabled, then routines stop,
// and only then does OnDestroyed begin. An OnDestroyed can therefore still reach the other
// components of the tree, which are freed together at the end.
void Engine::DestroyNow(Object* object) {
  MarkDestroyed(*object);
  std::vector<Component*> list;
  CollectComponents(*object, false, list);
  for (Component* c : list) {
    if (c->running_) {
      c->running_ = false;
      c->OnDisabled();
    }
  }
  for (Component* c : list) routines_.StopOwnedBy(c);
  for (Component* c : list) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    if (c->created_) c->OnDestroyed();
  }
  std::unique_ptr<Object> owned = object->parent() ? object->parent()->DetachChild(object) : TakeRoot(object);
  // Routines may still name these components as owners; they were stopped above.
  owned.reset();
}

void Engine::EndOfFrame() {
  FlushPending();
  if (pendingLoad_) {
    std::string name = *pendingLoad_;
    // Reset before loading, so a LoadScene call made by the new scene's callbacks is kept for the
    // next frame.
    pendingLoad_.reset();
    LoadSceneNow(name);
  }
  // The zero wait only asks whether the read has finished. get() then leaves the future invalid,
  // which ends SceneLoadPending. If both kinds of load are ready in one frame, this one is swapped
  // in last and stays.
  if (asyncLoad_.valid() && asyncLoad_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    AsyncResult r = asyncLoad_.get();
    std::string label = "Scene '" + asyncName_ + "'";
    if (!r.description) {
      Log::Error(label + ": " + r.error);
    } else {
      SwapIn(*r.description, asyncName_, label);
    }
  }
}

void Engine::FlushPending() {
  // Repeats because OnDisabled and OnDestroyed may schedule more work. Removals go before
  // destroys, while the components they point to still exist.
  while (!pendingDestroy_.empty() || !pendingRemove_.empty()) {
    auto removes = std::move(pendingRemove_);
    pendingRemove_.clear();
    for (Component* c : removes) {
      Object& o = c->object();
      if (o.IsDestroyed()) continue;  // goes with its object
      if (c->running_) {
        c->running_ = false;
        c->OnDisabled();
      }
      routines_.StopOwnedBy(c);
      if (!c->destroyed_) {
        c->destroyed_ = true;
        if (c->created_) c->OnDestroyed();
      }
      std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    // A child whose ancestor is in the batch goes with that ancestor.
    std::unordered_set<Object*> inBatch(batch.begin(), batch.end());
    // For a batch of A, its grandchild B and an unrelated C, tops holds A and C. Destroying A
    // frees B, so a separate entry for B would dangle.
    std::vector<Object*> tops;
    for (Object* o : batch) {
      bool covered = false;
      for (Object* p = o->parent(); p; p = p->parent())
        if (inBatch.count(p)) covered = true;
      if (!covered) tops.push_back(o);
    }
    for (Object* o : tops) DestroyNow(o);
  }
}

// Ids only rise and the map is ordered by id, so systems run in the order they were added.
int Engine::AddFrameSystem(std::function<void()> step) {
  int id = nextSystemId_++;
  systems_[id] = std::move(step);
  return id;
}

void Engine::RemoveFrameSystem(int id) { systems_.erase(id); }

void Engine::MarkLive(Object& o) {
  o.live_ = true;
  for (auto& c : o.children_) MarkLive(*c);
}

void Engine::MarkDestroyed(Object& o) {
  o.destroyRequested_ = true;
  for (auto& c : o.children_) MarkDestroyed(*c);
}

void Engine::RaiseTrigger(Object& self, Object& other, bool entered) {
  // A copy, so a handler may add components to this object. running_ is tested just before each
  // call, so one switched off by an earlier handler is passed over.
  std::vector<Component*> list;
  for (auto& c : self.components()) list.push_back(c.get());
  for (Component* c : list) {
    if (!c->running_) continue;
    if (entered) {
      c->OnTriggerEntered(other);
    } else {
      c->OnTriggerExited(other);
    }
  }
}

// Reaches disabled components too, as long as they were created. Nothing is destroyed here; that
// is left to the destructor.
void Engine::Quit() {
  quitRequested_ = true;
  for (Component* c : AllComponents())
    if (c->created_ && !c->destroyed_) c->OnQuit();
}
