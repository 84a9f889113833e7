/*
 * Declares the options on a CLI11 parser that writes straight into AppOptions, with a validator on
 * each option that takes a value. A validator returns an empty string to accept and a Spanish
 * message to refuse. After a successful parse one more check needs several options together: that
 * the first scene exists in the chosen assets. The result is an exit status when the program
 * should end there (help, version or a usage error) and nullopt when it should go on.
 */
#include "app/command_line.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <climits>
#include <filesystem>
#include <ostream>

#include "app/app_options.h"
#include "app/assets_root.h"
#include "engine/log.h"
#include "platform/camera/camera_source.h"
#include "platform/content/store_address.h"
#include "platform/sharing/mobile_services.h"

#ifndef QB_VERSION
// Used when the build defines no version.
#define QB_VERSION "0.0.0"
#endif

namespace fs = std::filesystem;

namespace {
// A value as quoted in a message: escaped, and cut when it is long enough to drown the message.
std::string Quoted(const std::string& value) {
  // Counted in bytes and cut before escaping, so the escaped text may come out longer. A value of
  // 200 bytes shows its first 60, then "… (200 caracteres)".
  constexpr size_t kShown = 60;
  std::string shown = Log::Escape(value.size() > kShown ? value.substr(0, kShown) : value);
  if (value.size() > kShown) shown += "… (" + std::to_string(value.size()) + " caracteres)";
  return "«" + shown + "»";
}

// A path the system can take at all: not empty, within PATH_MAX, no part longer than NAME_MAX.
std::string PathShape(const std::string& value) {
  // PATH_MAX counts the terminating null and NAME_MAX does not, hence >= for the whole path and >
  // for each part. With Linux's 4096 and 255, a path of 4095 bytes passes and one of 4096 is
  // refused, while a name of 255 still passes.
  if (value.empty()) return "la ruta está vacía";
  if (value.size() >= PATH_MAX) return "la ruta " + Quoted(value) + " es demasiado larga";
  for (const auto& part : fs::path(value))
    if (part.native().size() > NAME_MAX) return "un nombre de la ruta " + Quoted(value) + " es demasiado largo";
  return "";
}

// CLI11 hands validators a reference they may rewrite; passing it on as const keeps the value as
// typed. The empty description adds nothing to the option's help line.
CLI::Validator Check(std::function<std::string(const std::string&)> check) {
  return CLI::Validator([check](std::string& value) { return check(value); }, "");
}

std::string ReadableFile(const std::string& value) {
  if (auto shape = PathShape(value); !shape.empty()) return shape;
  std::error_code ec;
  // Links are followed, and a folder gets the same answer as a missing file.
  if (!fs::is_regular_file(value, ec)) return "no existe el archivo " + Quoted(value);
  if (access(value.c_str(), R_OK) != 0) return "no se puede leer el archivo " + Quoted(value);
  return "";
}

// A folder that does not exist passes; only something else already at that path is refused. For
// --assets-dir, FindAssetsRoot later reports a missing one.
std::string Folder(const std::string& value) {
  if (auto shape = PathShape(value); !shape.empty()) return shape;
  std::error_code ec;
  if (fs::exists(value, ec) && !fs::is_directory(value, ec)) return Quoted(value) + " no es una carpeta";
  return "";
}

// An existing file is accepted, and whether the place can be written is not tried here.
std::string OutputFile(const std::string& value) {
  if (auto shape = PathShape(value); !shape.empty()) return shape;
  std::error_code ec;
  if (fs::is_directory(value, ec)) return Quoted(value) + " es una carpeta, no un archivo";
  return "";
}

// Only checks: the parsed source is dropped, and Backends::Make parses the text again. The reason
// in `why` gives way to one message listing every accepted form. An empty value is refused by
// PathShape, so the default webcam is chosen by leaving the option out.
std::string Camera(const std::string& value) {
  CameraSource source;
  std::string why;
  if (PathShape(value).empty() && ParseCameraSource(value, &source, &why)) return "";
  return Quoted(value) + " no es un número de cámara (0 a " + std::to_string(INT_MAX) +
         "), un dispositivo /dev/video… ni una imagen, carpeta o vídeo que exista";
}

std::string ContentStore(const std::string& value) {
  std::string why;
  if (IsContentStoreAddress(value, &why)) return "";
  return Quoted(value) + ": " + why;
}

std::string SharePage(const std::string& value) {
  std::string why;
  if (ParseProductPageAddress(value, &why)) return "";
  return Quoted(value) + ": " + why;
}

// MissingScene joins this name into a path, so dots and slashes are kept out: "1-splash-screen"
// passes, "../x" does not.
std::string SceneName(const std::string& value) {
  bool name =
      !value.empty() && value.size() <= 100 &&
      value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
  return name ? "" : Quoted(value) + " no es un nombre de escena";
}

// Once every option is read, so that --assets-dir may come after --scene. Assets that cannot be
// found are RunApp's to report.
std::string MissingScene(const AppOptions& options) {
  // Same arguments as in RunApp, so both look in the same folder. The default scene is checked too
  // when --scene is not given.
  auto assets = FindAssetsRoot(options.assetsDir, ExecutableDir(), nullptr);
  std::error_code ec;
  if (assets.empty() || fs::is_regular_file(assets / "scenes" / (options.firstScene + ".json"), ec)) return "";
  return "--scene: no existe la escena " + Quoted(options.firstScene);
}

// CLI11's own messages, for what no validator sees: unknown options, missing values.
std::string InSpanish(const CLI::ParseError& e, const CLI::App& cli) {
  // The casts need the exception by reference; a copy as ParseError would lose its real type.
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    std::string extras;
    for (const auto& arg : cli.remaining()) extras += (extras.empty() ? "" : " ") + Quoted(arg);
    return "no se esperaba: " + extras;
  }
  std::string what = e.what();
  // CLI11 starts these messages with the option's name and a colon, so cutting "--script: …" at
  // the first colon gives "a --script le falta su valor".
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && what.rfind("-", 0) == 0 && what.find(':') != std::string::npos)
    return "a " + what.substr(0, what.find(':')) + " le falta su valor";
  return what;  // a validator's message, already in Spanish and naming its option
}
}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::ostream& out,
                                    std::ostream& err) {
  CLI::App cli{"Quimbaro: escanea las cajas, mira el reto y juega."};
  cli.get_formatter()->label("Usage", "Uso");
  cli.get_formatter()->label("OPTIONS", "OPCIONES");
  cli.get_formatter()->label("Env", "Entorno");
  // Defaults reach only options added afterwards, so this comes before them all.
  cli.option_defaults()->group("Opciones");
  cli.set_help_flag("-h,--help", "Muestra esta ayuda y termina");
  cli.set_version_flag("--version", std::string("quimbaro ") + QB_VERSION, "Muestra la versión y termina");
  cli.add_flag("--headless", options.headless, "Sin ventana (guiones, servidores, CI)");
  cli.add_flag("--verbose", options.verbose,
               "Con ventana, muestra en la terminal todo el registro, no solo avisos y errores");
  cli.add_option("--script", options.script, "Ejecuta los comandos del guion ARCHIVO")
      ->type_name("ARCHIVO")
      ->check(Check(ReadableFile));
  cli.add_option("--data-dir", options.dataDir, "Carpeta de datos (por defecto $XDG_DATA_HOME/quimbaro)")
      ->type_name("CARPETA")
      ->check(Check(Folder));
  // The environment variable counts only when the option is not on the command line.
  cli.add_option("--assets-dir", options.assetsDir,
                 "Carpeta de los recursos del juego (por defecto ../share/quimbaro junto al programa)")
      ->type_name("CARPETA")
      ->envname("QB_ASSETS_DIR")
      ->check(Check(Folder));
  cli.add_option("--screenshot", options.screenshot, "Guarda un PNG de la pantalla al acabar el guion")
      ->type_name("ARCHIVO")
      ->check(Check(OutputFile));
  cli.add_option("--camera", options.camera, "Cámara web (número o /dev/videoN) o una imagen, carpeta o vídeo")
      ->type_name("FUENTE")
      ->check(Check(Camera));
  cli.add_option("--content-store", options.contentStore,
                 "Dirección http:// o https:// de donde se descargan los vídeos (por defecto, los del juego)")
      ->type_name("URL")
      ->check(Check(ContentStore));
  cli.add_option("--share-url", options.shareUrl,
                 "Página del juego que copian los botones de compartir (sitio/ruta; por defecto quimbaro.es/juego)")
      ->type_name("DIRECCIÓN")
      ->check(Check(SharePage));
  cli.add_option("--print-cards", options.printCards, "Escribe la hoja imprimible de códigos en ARCHIVO.png y termina")
      ->type_name("ARCHIVO")
      ->check(Check(OutputFile));
  cli.add_option("--print-boards", options.printBoards,
                 "Escribe la hoja imprimible de las imágenes del tablero en ARCHIVO.png y termina")
      ->type_name("ARCHIVO")
      ->check(Check(OutputFile));
  // The default shown in the help is read from options.firstScene at this point, before parsing
  // can change it.
  cli.add_option("--scene", options.firstScene, "Escena que se abre primero")
      ->type_name("ESCENA")
      ->capture_default_str()
      ->check(Check(SceneName));
  // Help and version requests also derive from ParseError, so they are caught first; otherwise
  // they would be reported as usage errors. cli.exit does not end the process: it prints the text
  // and returns the status.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    err << "quimbaro: " << InSpanish(e, cli) << "\nUsa --help para ver las opciones." << std::endl;
    return kUsageError;
  }
  if (auto missing = MissingScene(options); !missing.empty()) {
    err << "quimbaro: " << missing << "\nUsa --help para ver las opciones." << std::endl;
    return kUsageError;
  }
  return std::nullopt;
}
