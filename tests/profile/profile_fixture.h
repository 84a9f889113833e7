#pragma once
// A runtime with the profile and toolkit types registered and a real save-game store in a
// temporary folder. The store is declared first so it outlives every object of the runtime.
#include <gtest/gtest.h>

#include <string>

#include "platform/savegame/temp_save_game.h"
#include "profile/components.h"
#include "profile/game_data_manager.h"
#include "support/runtime.h"
#include "toolkit/components.h"

class ProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterToolkitComponents();
    RegisterProfileComponents();
  }

  // The manager on its own root object; `fields` are extra JSON members of its component.
  GameDataManager* SpawnManager(const std::string& fields = "") {
    rt.Spawn(R"({"name": "GameData", "components": [{"type": "GameDataManager")" +
             (fields.empty() ? std::string() : ", " + fields) + "}]}");
    return GameDataManager::Instance();
  }

  SqliteSaveGameStore& Store() { return save.Store(); }

  TempSaveGame save;
  TestRuntime rt;
};
