// Scene files: any text either builds a scene that runs a few frames or fails with one error line;
// nothing half-built stays and nothing crashes. Every component type of the app is registered, with
// the services the app gives them (the network and video ones left out: scenes that need them fail
// their load, as they would without them).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/log.h"
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "platform/camera/scripted_camera.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"
#include "platform/sharing/recording_mobile_services.h"
#include "support/runtime.h"

void RegisterAllComponents();

namespace {
struct Services {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quimbaro-fuzz-scene-" + std::to_string(getpid()));
  ZXingBarcodes barcodes;
  ScriptedCameraService cameras;
  SqliteSaveGameStore store{SqliteSaveGameStore::FileInFolder(folder)};
  RecordingMobileServices mobile;
  ServiceScope<IBarcodes> barcodeScope{&barcodes};
  ServiceScope<ICameraService> cameraScope{&cameras};
  ServiceScope<ISaveGameStore> storeScope{&store};
  ServiceScope<IMobileServices> mobileScope{&mobile};
};
Services* services = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(false);
  Assets::SetRoot(QB_ASSETS_DIR);
  RegisterAllComponents();
  services = new Services;  // for the whole run: libFuzzer ends the process without unwinding
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto description = nlohmann::json::parse(data, data + size, nullptr, false);
  if (description.is_discarded()) return 0;
  TestRuntime rt;
  PhysicsSystem physics(rt.engine, std::make_unique<BulletWorld>());
  if (rt.engine.LoadSceneFromDescription(description, "fuzz")) rt.Step(3);
  return 0;
}
