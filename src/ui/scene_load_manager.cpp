/*
 * Passes scene requests to the current engine; the instance methods do nothing when there is none.
 * The static Load lets other components ask without holding a reference, and logs an error when no
 * manager exists.
 */
#include "ui/scene_load_manager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/service.h"
#include "platform/device/device.h"

void SceneLoadManager::OnFirstRun() {
  Service<IDevice>::Get().SetNeverSleep(true);
  // Kept across scenes so that Instance() still finds the manager after a load.
  object().KeepAcrossScenes();
}

void SceneLoadManager::LoadSceneByName(const std::string& scene) {
  if (Engine* e = Engine::Current()) e->LoadScene(scene);
}

void SceneLoadManager::LoadSceneAsyncByName(const std::string& scene) {
  if (Engine* e = Engine::Current()) e->LoadSceneAsync(scene);
}

void SceneLoadManager::Restart() {
  // Restarting is a fresh load of the active scene by its name.
  if (Engine* e = Engine::Current()) e->LoadScene(e->ActiveSceneName());
}

void SceneLoadManager::Load(const std::string& scene) {
  if (auto* m = Instance())
    m->LoadSceneByName(scene);
  else
    Log::Error("No SceneLoadManager to load " + scene);
}

void SceneLoadManager::Describe(TypeBuilder<SceneLoadManager>& t) {
  t.Needs<IDevice>();
  t.Op("LoadSceneByName", &SceneLoadManager::LoadSceneByName)
      .Op("LoadSceneAsyncByName", &SceneLoadManager::LoadSceneAsyncByName)
      .Op("Restart", &SceneLoadManager::Restart);
}
