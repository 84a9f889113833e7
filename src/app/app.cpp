#include "app/app.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include "app/app_loop.h"
#include "app/app_options.h"
#include "app/assets_root.h"
#include "app/backends.h"
#include "app/driver.h"
#include "app/input.h"
#include "app/library_chatter.h"
#include "app/log_file.h"
#include "app/renderer.h"
#include "app/sdl_session.h"
#include "app/start_trace.h"
#include "app/termination.h"
#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/service.h"
#include "engine/translation.h"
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

// A log sink for as long as it lives.
class LogSinkScope {
 public:
  explicit LogSinkScope(Log::Sink sink) : id_(Log::AddSink(std::move(sink))) {}
  ~LogSinkScope() { Log::RemoveSink(id_); }
  LogSinkScope(const LogSinkScope&) = delete;
  LogSinkScope& operator=(const LogSinkScope&) = delete;

 private:
  int id_;
};

// Work posted from another thread wakes the loop through an SDL event of its own.
Uint32 gWakeEvent = 0;
void PushWakeEvent() {
  SDL_Event e{};
  e.type = gWakeEvent;
  SDL_PushEvent(&e);
}

// Events after which the window no longer shows the last frame drawn.
bool LosesPicture(const SDL_Event& e) {
  if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) return true;
  if (e.type != SDL_WINDOWEVENT) return false;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      return true;
    default:
      return false;
  }
}

// Up to `seconds` (infinity: for ever) for SDL events; hands all that came to the input.
bool WaitForEvents(Input& input, Renderer& renderer, double seconds, const std::function<void()>& beforeHandling) {
  SDL_Event e;
  int ms = std::isinf(seconds) ? -1 : static_cast<int>(std::clamp(std::ceil(seconds * 1000), 1.0, 1e9));
  if (!SDL_WaitEventTimeout(&e, ms)) return false;
  beforeHandling();
  do {
    if (LosesPicture(e)) renderer.Invalidate();
    input.Handle(e);
  } while (SDL_PollEvent(&e));
  input.Pump();
  return true;
}

// The display's refresh interval; a 60 Hz one when SDL cannot tell.
double RefreshInterval(SDL_Window* window) {
  SDL_DisplayMode mode;
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetCurrentDisplayMode(std::max(display, 0), &mode) == 0 && mode.refresh_rate >= 24)
    return 1.0 / mode.refresh_rate;
  return 1.0 / 60;
}
}  // namespace

int RunApp(const AppOptions& given) {
  StartTrace("run");
  AppOptions options = given;
  std::string error;
  auto assets = FindAssetsRoot(options.assetsDir, ExecutableDir(), &error);
  if (assets.empty()) {
    std::cerr << "quimbaro: " << error << std::endl;
    return 1;
  }
  Assets::SetRoot(assets);
  // Before any thread starts (glibc takes the language from the environment), in Spanish until the
  // stored language is applied as the first scene loads.
  Translation::Open(FindLocaleRoot(ExecutableDir()));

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
      std::cout << (given.headless ? "Sin ventana" : "Sin pantalla") << ": se juega la demostración en la terminal."
                << std::endl;
    }
  }
  // The demo's round (its answers, credits and cache) is not the player's: a folder of its own.
  std::optional<TemporaryFolder> demoData;
  if (demo && options.dataDir.empty()) {
    demoData.emplace("quimbaro-demo");
    options.dataDir = demoData->path().string();
  }
  RouteLibraryChatter(options.verbose);
  if (options.headless) {
    // Every log line goes to standard output in a headless run, where a script reads them; the
    // demo tells its own story, so only what went wrong joins it.
    Log::SetConsole(false);
    Log::AddSink([demo](LogLevel level, const std::string& line) {
      // One write per line, as lines come from several threads.
      if (level != LogLevel::Debug && (!demo || level != LogLevel::Info)) std::cout << (line + '\n') << std::flush;
    });
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The demo is read, not heard: no sound device is looked for, and none is missed.
    if (demo) setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // A windowed game keeps its terminal for what went wrong; the whole log goes to a file.
  LogFile logFile;
  std::optional<LogSinkScope> fileSink;
  if (window && options.script.empty()) {
    std::string why;
    if (logFile.Open(LogFile::DefaultFolder(), &why)) {
      fileSink.emplace([&logFile](LogLevel, const std::string& line) { logFile.Write(line); });
    } else {
      std::cerr << "quimbaro: no se puede escribir el registro: " << why << std::endl;
    }
    if (!options.verbose) Log::SetConsoleLevel(LogLevel::Warning);
  }

  StartTrace("options");
  auto backends = Backends::Make(options, &error);
  if (!backends) {
    std::cerr << "quimbaro: " << error << std::endl;
    return 1;
  }
  StartTrace("content_store");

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
      StartTrace("sdl");
      renderer = std::make_unique<Renderer>(session->renderer());
      StartTrace("renderer");
    } catch (const std::exception& e) {
      std::cerr << "quimbaro: " << e.what() << std::endl;
      return 1;
    }
  }

  if (renderer) backends->Device().releaseUnusedAssets = [&renderer] { renderer->ReleaseUnusedTextures(); };

  RegisterAllComponents();
  StartTrace("components");
  SystemClock systemClock;
  ManualClock scriptClock;
  bool scripted = !options.script.empty();
  Engine engine(scripted ? static_cast<const Clock&>(scriptClock) : systemClock);
  backends->Device().quit = [&engine] { engine.RequestQuit(); };
  PhysicsSystem physics(engine, std::make_unique<BulletWorld>());
  TerminationSource termination(engine);
  StartTrace("engine");
  if (!engine.LoadSceneNow(options.firstScene)) return 1;
  StartTrace("scene");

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
        // Without a window nothing is shown: the modules open when first needed.
        backends->PreloadModules();
      }
    });
    status = driver.Run(in, options.script);
    StartTrace("script");
  } else {
    Input input(engine, *renderer);
    gWakeEvent = SDL_RegisterEvents(1);
    MainQueue::SetWakeUp(&PushWakeEvent);
    // A screenshot without a script shows the first screen once its animations have settled.
    const double until = options.screenshot.empty() ? std::numeric_limits<double>::infinity() : systemClock.Now() + 1.5;
    AppLoop loop(
        engine, *renderer, systemClock,
        [&](double seconds, const std::function<void()>& beforeHandling) {
          double left = until - systemClock.Now();
          if (left <= seconds) return WaitForEvents(input, *renderer, std::max(left, 0.0), beforeHandling) || true;
          return WaitForEvents(input, *renderer, seconds, beforeHandling);
        },
        RefreshInterval(session->window()));
    // The heavy backends load in the background once the first frame is up, not before it.
    loop.Step();
    StartTrace("first_frame");
    backends->PreloadModules();
    while (!engine.QuitRequested() && systemClock.Now() < until) loop.Step();
    MainQueue::SetWakeUp(nullptr);
  }
  if (!options.screenshot.empty() && renderer) {
    renderer->Draw(engine);
    StartTrace("drawn");
    if (!renderer->SaveScreenshot(options.screenshot) && status == 0) status = 1;
  }
  engine.Quit();
  return status;
}
