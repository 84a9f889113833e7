#pragma once
// A test runtime with the play, toolkit and physics components registered, the packaged assets,
// and the audio double stamped with game time.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/object.h"
#include "engine/scene_builder.h"
#include "play/components.h"
#include "support/runtime.h"
#include "toolkit/components.h"

void RegisterPhysicsComponents();

class PlayTest : public testing::Test {
 protected:
  PlayTest() {
    RegisterToolkitComponents();
    RegisterPhysicsComponents();
    RegisterPlayComponents();
    Assets::SetRoot(QB_ASSETS_DIR);
    rt.audio.clock = [this] { return rt.engine.Time().GameTime(); };
  }

  // The prefab as a root of the open scene, with the prefabs it includes.
  Object* SpawnPrefab(const std::string& name) {
    std::string error;
    auto description = SceneBuilder::ExpandDescription({{"objects", {{{"prefab", name}}}}}, name, &error);
    EXPECT_TRUE(description) << error;
    if (!description) return nullptr;
    auto roots = rt.engine.Spawn(*description, name);
    EXPECT_EQ(roots.size(), 1u) << name;
    return roots.empty() ? nullptr : roots[0];
  }

  // What the audio double heard, as "what name volume" lines, from call `from` on.
  std::vector<std::string> Heard(size_t from = 0) const {
    std::vector<std::string> out;
    for (size_t i = from; i < rt.audio.calls.size(); ++i) {
      auto& c = rt.audio.calls[i];
      std::string line = c.what;
      if (!c.name.empty()) line += " " + c.name;
      if (c.what == "sound") line += " " + std::to_string(static_cast<int>(c.volume * 100 + 0.5f));
      out.push_back(line);
    }
    return out;
  }

  TestRuntime rt;
};
