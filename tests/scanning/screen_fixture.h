#pragma once
// A test world for the scanner screens: registered types, packaged assets, a scripted camera as
// the default device, the real catalogue.
#include <gtest/gtest.h>

#include "catalogue/components.h"
#include "catalogue/qr_scanner_manager.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/scene_builder.h"
#include "platform/camera/scripted_camera.h"
#include "scanning/components.h"
#include "scanning/reader/reader_fixture.h"
#include "support/runtime.h"
#include "toolkit/click_area.h"
#include "toolkit/components.h"
#include "toolkit/label.h"

void RegisterUiComponents();

class ScreenTest : public testing::Test {
 protected:
  ScreenTest() : cameraScope(&cameras) {
    RegisterToolkitComponents();
    RegisterUiComponents();
    RegisterCatalogueComponents();
    RegisterScanningComponents();
    Assets::SetRoot(QB_ASSETS_DIR);
    cameras.camera->Show(CodeFrame("", 320, 240));
  }
  // The catalogue first, as scenes have it, then the screen's prefab.
  Object* SpawnScreen(const std::string& prefab) {
    auto roots = Spawn({{"objects", {Prefab("scanner_catalogue"), Prefab(prefab)}}});
    EXPECT_EQ(roots.size(), 2u);
    return roots.size() == 2 ? roots[1] : nullptr;
  }
  static nlohmann::json Prefab(const std::string& name) { return {{"prefab", name}}; }
  // A description's objects, its prefabs expanded, as roots of the open scene.
  std::vector<Object*> Spawn(nlohmann::json description) {
    std::string error;
    auto expanded = SceneBuilder::ExpandDescription(std::move(description), "test", &error);
    EXPECT_TRUE(expanded) << error;
    return expanded ? rt.engine.Spawn(*expanded, "test") : std::vector<Object*>{};
  }
  // Frames until pred holds, with the worker given real time to decode.
  bool Until(const std::function<bool()>& pred) { return rt.StepUntil(pred, 20); }
  std::string Text(Object* root, const std::string& path) {
    auto* l = root->FindChild(path)->GetComponent<Label>();
    return l ? l->text : "<no label>";
  }

  LogCapture log;
  ScriptedCameraService cameras;
  ServiceScope<ICameraService> cameraScope;
  TestRuntime rt;
};
