#include "app/app.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/app_options.h"
#include "app/assets_root.h"
#include "app/backends.h"
#include "app/driver.h"
#include "app/input.h"
#include "app/renderer.h"
#include "app/sdl_session.h"
#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/service.h"
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "platform/device/desktop/desktop_device.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "scanning/board_sheet.h"
#include "scanning/card_sheet.h"

void RegisterAllComponents();

namespace {
bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "dummy") return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// A new empty folder under the system's temporary one, removed with everything in it.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
}  // namespace

int RunApp(const AppOptions& given) {
  AppOptions options = given;
  std::string error;
  auto assets = FindAssetsRoot(options.assetsDir, ExecutableDir(), &error);
  if (assets.empty()) {
    std::cerr << "quimbaro: " << error << std::endl;
    return 1;
  }
  Assets::SetRoot(assets);

  if (!options.printCards.empty()) {
    ZXingBarcodes barcodes;
    ServiceScope<IBarcodes> barcodeScope(&barcodes);
    if (!PrintCardSheet(options.printCards, &error)) {
      std::cerr << "quimbaro: " << error << std::endl;
      return 1;
    }
    std::cout << "Hoja de cartas escrita en " << options.printCards << std::endl;
    return 0;
  }
  if (!options.printBoards.empty()) {
    std::string error;
    if (!PrintBoardSheet(options.printBoards, &error)) {
      std::cerr << "quimbaro: " << error << std::endl;
      return 1;
    }
    std::cout << "Hoja de imágenes del tablero escrita en " << options.printBoards << std::endl;
    return 0;
  }

  // Without a display the app still runs: headless, playing the demo script unless given one.
  bool window = !options.headless && HasDisplay();
  bool demo = false;
  if (!window) {
    options.headless = true;
    if (options.script.empty()) {
      options.script = (Assets::Root() / "scripts/demo.txt").string();
      demo = true;
      std::cout << (given.headless ? "Sin ventana" : "Sin pantalla") << ": se juega la demostración " << options.script
                << std::endl;
    }
  }
  // The demo's round (its answers, credits and cache) is not the player's: a folder of its own.
  std::optional<TemporaryFolder> demoData;
  if (demo && options.dataDir.empty()) {
    demoData.emplace("quimbaro-demo");
    options.dataDir = demoData->path().string();
  }
  if (options.headless) {
    // Every log line goes to standard output in a headless run, where a script reads them; the
    // demo tells its own story, so only what went wrong joins it.
    Log::SetConsole(false);
    Log::AddSink([demo](LogLevel level, const std::string& line) {
      if (!demo || level != LogLevel::Info) std::cout << line << std::endl;
    });
    setenv("SDL_VIDEODRIVER", "dummy", 0);
  }

  auto backends = Backends::Make(options, &error);
  if (!backends) {
    std::cerr << "quimbaro: " << error << std::endl;
    return 1;
  }

  std::unique_ptr<SdlSession> session;
  std::unique_ptr<Renderer> renderer;
  bool drawing = window || !options.screenshot.empty();
  if (drawing) {
    try {
      SdlSessionOptions so;
      so.hidden = !window;
      so.icon = Assets::Path("icons/quimbaro_256.png").string();
      so.windowClass = QB_APP_ID;
      session = std::make_unique<SdlSession>(so);
      renderer = std::make_unique<Renderer>(session->renderer());
    } catch (const std::exception& e) {
      std::cerr << "quimbaro: " << e.what() << std::endl;
      return 1;
    }
  }

  if (renderer) backends->Device().releaseUnusedAssets = [&renderer] { renderer->ReleaseUnusedTextures(); };

  RegisterAllComponents();
  SystemClock systemClock;
  ManualClock scriptClock;
  bool scripted = !options.script.empty();
  Engine engine(scripted ? static_cast<const Clock&>(scriptClock) : systemClock);
  backends->Device().quit = [&engine] { engine.RequestQuit(); };
  PhysicsSystem physics(engine, std::make_unique<BulletWorld>());
  if (!engine.LoadSceneNow(options.firstScene)) return 1;

  int status = 0;
  if (scripted) {
    std::ifstream in(options.script);
    if (!in) {
      std::cerr << "quimbaro: no se puede leer el guion " << options.script << std::endl;
      return 1;
    }
    ScriptDriver driver(engine, [&] {
      scriptClock.Advance(ScriptDriver::kFrame);
      engine.Frame(ScriptDriver::kFrame);
      if (window && renderer) {
        renderer->Draw(engine);
        renderer->Present();
        SDL_PumpEvents();
      }
    });
    status = driver.Run(in, options.script);
  } else {
    Input input(engine, *renderer);
    auto last = std::chrono::steady_clock::now();
    auto started = last;
    while (!engine.QuitRequested()) {
      input.Pump();
      auto now = std::chrono::steady_clock::now();
      double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
      last = now;
      engine.Frame(dt);
      renderer->Draw(engine);
      // A screenshot without a script shows the first screen once its animations have settled.
      if (!options.screenshot.empty() && now - started > std::chrono::milliseconds(1500)) break;
      renderer->Present();
      if (dt < 1.0 / 120) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  }
  if (!options.screenshot.empty() && renderer) {
    renderer->Draw(engine);
    if (!renderer->SaveScreenshot(options.screenshot) && status == 0) status = 1;
  }
  engine.Quit();
  return status;
}
