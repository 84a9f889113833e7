#pragma once
// Turns the engine's moments into hooks, and raises OnExec at once or after a delay in game time.
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"

class SimpleEvent : public Component {
 public:
  Hook<> OnExec;
  Hook<> OnExecCreated;
  Hook<> OnExecStart;
  Hook<> OnExecUpdate;
  Hook<> OnExecQuit;
  Hook<> OnExecDisable;
  Hook<> OnExecEnable;

  void ExecuteEvent() { OnExec.Raise(); }
  // Each call waits on its own; a wait dies with its object switched off or destroyed.
  void ExecuteWithDelay(float time);

  static void Describe(TypeBuilder<SimpleEvent>& t);

 protected:
  void OnCreated() override { OnExecCreated.Raise(); }
  void OnFirstRun() override { OnExecStart.Raise(); }
  void OnFrame() override;
  void OnQuit() override { OnExecQuit.Raise(); }
  void OnDisabled() override { OnExecDisable.Raise(); }
  void OnEnabled() override { OnExecEnable.Raise(); }
};
