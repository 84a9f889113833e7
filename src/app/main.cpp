// Quimbaro: the companion app of the party board game.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/app.h"
#include "app/app_options.h"

#ifndef QB_VERSION
#define QB_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  CLI::App cli{"Quimbaro: escanea las cajas, mira el reto y juega."};
  AppOptions options;
  cli.set_version_flag("--version", std::string("quimbaro ") + QB_VERSION);
  cli.add_flag("--headless", options.headless, "Run without a window (scripts, servers, CI)");
  cli.add_option("--script", options.script, "Run the scripted driver's commands from FILE")->check(CLI::ExistingFile);
  cli.add_option("--data-dir", options.dataDir, "Writable data folder (default $XDG_DATA_HOME/quimbaro)");
  cli.add_option("--assets-dir", options.assetsDir,
                 "Carpeta de los recursos del juego (por defecto ../share/quimbaro junto al programa)")
      ->envname("QB_ASSETS_DIR");
  cli.add_option("--screenshot", options.screenshot, "Write a PNG of the screen after the script");
  cli.add_option("--camera", options.camera, "Webcam device (index or /dev/videoN) or an image, folder or video file");
  cli.add_option("--content-store", options.contentStore, "Address of the remote video store (default: built in)");
  cli.add_option("--print-cards", options.printCards, "Write a printable sheet of the box codes to FILE.png and exit");
  cli.add_option("--print-boards", options.printBoards,
                 "Write a printable sheet of the board pictures the AR scanner knows to FILE.png and exit");
  cli.add_option("--scene", options.firstScene, "Scene to open first")->capture_default_str();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  return RunApp(options);
}
