// Quimbaro: the companion app of the party board game.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/app.h"
#include "app/app_options.h"

#ifndef QB_VERSION
// Used when the build defines no QB_VERSION; --version then prints "quimbaro 0.0.0".
#define QB_VERSION "0.0.0"
#endif

// Each add call binds a field of options by reference, and parse writes the fields in place, so
// options has to outlive parsing. Fields whose option isn't given keep their AppOptions defaults.
int main(int argc, char** argv) {
  CLI::App cli{"Quimbaro: escanea las cajas, mira el reto y juega."};
  AppOptions options;
  // The first argument is the key CLI11 looks up, so it stays in English; only the second is
  // shown.
  cli.get_formatter()->label("Usage", "Uso");
  cli.get_formatter()->label("OPTIONS", "OPCIONES");
  cli.get_formatter()->label("Env", "Entorno");
  // Options copy these defaults when they are added, so this has to come before the calls below.
  cli.option_defaults()->group("Opciones");
  cli.set_help_flag("-h,--help", "Muestra esta ayuda y termina");
  cli.set_version_flag("--version", std::string("quimbaro ") + QB_VERSION, "Muestra la versión y termina");
  cli.add_flag("--headless", options.headless, "Sin ventana (guiones, servidores, CI)");
  // A path that isn't an existing file fails in parse, before RunApp. The emptied description
  // keeps the validator's own text out of the help.
  cli.add_option("--script", options.script, "Ejecuta los comandos del guion ARCHIVO")
      ->type_name("ARCHIVO")
      ->check(CLI::Validator(CLI::ExistingFile).description(""));
  cli.add_option("--data-dir", options.dataDir, "Carpeta de datos (por defecto $XDG_DATA_HOME/quimbaro)")
      ->type_name("CARPETA");
  // The command line wins over QB_ASSETS_DIR, which is read only when the option is absent.
  cli.add_option("--assets-dir", options.assetsDir,
                 "Carpeta de los recursos del juego (por defecto ../share/quimbaro junto al programa)")
      ->type_name("CARPETA")
      ->envname("QB_ASSETS_DIR");
  cli.add_option("--screenshot", options.screenshot, "Guarda un PNG de la pantalla al acabar el guion")
      ->type_name("ARCHIVO");
  cli.add_option("--camera", options.camera, "Cámara web (número o /dev/videoN) o una imagen, carpeta o vídeo")
      ->type_name("FUENTE");
  cli.add_option("--content-store", options.contentStore,
                 "Dirección http:// o https:// del almacén de vídeos (por defecto, el incorporado)")
      ->type_name("URL");
  cli.add_option("--share-url", options.shareUrl,
                 "Página del juego que copian los botones de compartir (sitio/ruta; por defecto quimbaro.es/juego)")
      ->type_name("DIRECCIÓN");
  cli.add_option("--print-cards", options.printCards, "Escribe la hoja imprimible de códigos en ARCHIVO.png y termina")
      ->type_name("ARCHIVO");
  cli.add_option("--print-boards", options.printBoards,
                 "Escribe la hoja imprimible de las imágenes del tablero en ARCHIVO.png y termina")
      ->type_name("ARCHIVO");
  // The default shown in the help is the value firstScene holds at this point.
  cli.add_option("--scene", options.firstScene, "Escena que se abre primero")
      ->type_name("ESCENA")
      ->capture_default_str();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version also arrive here as exceptions: exit prints their text and returns 0,
    // while real errors give a nonzero code.
    return cli.exit(e);
  }
  return RunApp(options);
}
