/*
 * Asks SceneLoadManager for the menu scene by its fixed name.
 */
#include "ui/loader_manager.h"

#include "ui/scene_load_manager.h"

void LoaderManager::Load() { SceneLoadManager::Load("3-mainmenu-screen"); }
