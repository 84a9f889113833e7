/*
 * Asks SceneLoadManager for the game scene by its fixed name.
 */
#include "ui/panel_loading.h"

#include "ui/scene_load_manager.h"

void PanelLoading::Load() { SceneLoadManager::Load("2-MainGameScreen"); }
