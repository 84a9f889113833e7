#pragma once
// Loads scenes by name and keeps the screen awake for the whole run; survives scene loads.
#include <string>

#include "engine/registry.h"
#include "engine/singleton.h"

class SceneLoadManager : public Singleton<SceneLoadManager> {
 public:
  void LoadSceneByName(const std::string& scene);
  void LoadSceneAsyncByName(const std::string& scene);
  void Restart();

  // Through the manager when it exists; straight to the engine otherwise.
  static void Load(const std::string& scene);

  static void Describe(TypeBuilder<SceneLoadManager>& t);

 protected:
  void OnFirstRun() override;
};
