/*
 * Checks how command-line arguments become options, or else an error text and an exit status.
 * Parse hands a list of arguments to ParseCommandLine in process and returns the status, both
 * output texts and the options for the tests to compare. An empty status means the run may go on;
 * a filled one ends it, with 0 for help and version. Two tests go beyond that path: one holds the
 * help text against the manual page and the README, the other starts the built binary.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/app_options.h"
#include "app_fixture.h"

namespace {

struct Parsed {
  std::optional<int> status;
  std::string out, err;
  AppOptions options;
};

// The caller's arguments come after the fixed ones, so an option passed last has nothing behind
// it; the case of a missing value relies on that.
Parsed Parse(std::vector<std::string> args) {
  // A test binary lies far from the assets, which --scene is checked against.
  args.insert(args.begin(), {"quimbaro", "--assets-dir", QB_ASSETS_DIR});
  // These pointers lead into the strings of args, so args must not grow or change from here until
  // the parser has returned.
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  Parsed p;
  std::ostringstream out, err;
  p.status = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(CommandLine, GoodValuesFillTheOptions) {
  TempDir dir;
  std::string script = dir.Write("s.txt", "print scene\n");
  // The data folder new/data does not exist yet and must still be accepted, unlike the script,
  // which has to be there.
  auto p = Parse({"--headless", "--script", script, "--data-dir", (dir.path() / "new/data").string(), "--camera", "2",
                  "--content-store", "https://videos.example.org/q", "--scene", "3-mainmenu-screen", "--screenshot",
                  (dir.path() / "shot.png").string()});
  // An optional that holds 0 also tests true, so this passes only when the parser set no status at
  // all.
  ASSERT_FALSE(p.status) << p.err;
  EXPECT_TRUE(p.options.headless);
  EXPECT_EQ(p.options.script, script);
  EXPECT_EQ(p.options.camera, "2");
  EXPECT_EQ(p.options.contentStore, "https://videos.example.org/q");
  EXPECT_EQ(p.options.firstScene, "3-mainmenu-screen");
  EXPECT_EQ(Parse({}).options.firstScene, "1-splash-screen");
}

TEST(CommandLine, EveryBadValueIsAClearSpanishErrorNamingItsOption) {
  TempDir dir;
  std::string file = dir.Write("plain.txt", "x");
  // Long enough to break the limits on file names and paths, and to show whether a message repeats
  // its value in full.
  const std::string huge(100000, 'a');
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message is a fragment to be found in the error text, not the whole of it. 2147483648 is
  // one more than the largest 32-bit int, and the name of 300 letters is longer than the 255 bytes
  // that common file systems allow.
  const std::vector<Case> cases = {
      {{"--camera", "2147483648"}, "--camera: «2147483648» no es un número de cámara"},
      {{"--camera", "99999999999999"}, "--camera: «99999999999999» no es un número de cámara"},
      {{"--camera", "/tmp/" + huge}, "--camera: «/tmp/aaaa"},
      {{"--camera", (dir.path() / "missing.png").string()}, "ni una imagen, carpeta o vídeo que exista"},
      {{"--scene", huge}, "--scene: «aaaa"},
      {{"--scene", "../scenes/1-splash-screen"}, "no es un nombre de escena"},
      {{"--scene", "no-such-scene"}, "--scene: no existe la escena «no-such-scene»"},
      {{"--content-store", "ftp://example.org/videos"},
       "--content-store: «ftp://example.org/videos»: debe empezar por http:// o https://"},
      {{"--content-store", "example.org"}, "--content-store: «example.org»"},
      {{"--content-store", "http://h/?token=1"}, "no puede llevar una consulta"},
      {{"--share-url", "ftp://quimbaro.es/juego"}, "--share-url: «ftp://quimbaro.es/juego»: solo se pueden compartir"},
      {{"--script", (dir.path() / "missing.txt").string()}, "--script: no existe el archivo"},
      {{"--script", dir.path().string()}, "--script: no existe el archivo"},
      {{"--data-dir", file}, "--data-dir: «" + file + "» no es una carpeta"},
      {{"--data-dir", "/" + huge}, "--data-dir: la ruta «/aaaa"},
      {{"--screenshot", dir.path().string()}, "--screenshot: «" + dir.path().string() + "» es una carpeta"},
      {{"--print-cards", dir.path().string() + "/" + std::string(300, 'n') + ".png"},
       "--print-cards: un nombre de la ruta"},
      {{"--no-such-option"}, "no se esperaba: «--no-such-option»"},
      {{"stray"}, "no se esperaba: «stray»"},
      {{"--camera"}, "a --camera le falta su valor"},
  };
  for (const auto& c : cases) {
    auto p = Parse(c.args);
    // An empty status compares unequal to any number, so a value wrongly accepted fails here too.
    EXPECT_EQ(p.status, kUsageError) << c.message;
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // test for a prefix.
    EXPECT_EQ(p.err.rfind("quimbaro: ", 0), 0u) << p.err;
    EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("Usa --help para ver las opciones."), std::string::npos) << p.err;
    EXPECT_LT(p.err.size(), 400u) << "a long value is cut in the message";
  }
}

TEST(CommandLine, HelpAndVersionEndTheRunWithSuccess) {
  auto help = Parse({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--content-store URL"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("Muestra esta ayuda"), std::string::npos) << help.out;
  auto version = Parse({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("quimbaro "), std::string::npos);
}

// What --help lists, the manual page and the README's option table list too.
TEST(CommandLine, EveryOptionOfTheHelpIsInTheManualAndTheReadme) {
  auto help = Parse({"--help"});
  ASSERT_EQ(help.status, 0);
  // A file that cannot be opened reads as an empty string, so the searches below then fail for
  // each option.
  auto read = [](const char* file) {
    std::ifstream in(std::string(QB_SOURCE_DIR) + "/" + file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string manual = read("packaging/quimbaro.6"), readme = read("README.md");
  std::set<std::string> options;
  // Stops at the first character that is neither a small letter nor a dash: "--content-store URL"
  // gives --content-store. The set drops repeats.
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option); it != std::sregex_iterator(); ++it)
    options.insert(it->str());
  // Without a minimum, a help text with no options in it would leave the loop below nothing to
  // check and the test would pass.
  ASSERT_GE(options.size(), 10u) << help.out;
  EXPECT_TRUE(options.count("--verbose"));
  for (const std::string& o : options) {
    // The manual writes every dash as \-.
    std::string roff;
    // For example, --data-dir becomes \-\-data\-dir.
    for (char c : o) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(manual.find(roff), std::string::npos) << o << " is not in packaging/quimbaro.6";
    // Only lines that start as table rows count. The option must open a code span and be followed
    // by its closing backtick or by a space, as before a value, so a longer option with the same
    // beginning does not pass for it.
    bool inTable = false;
    std::istringstream lines(readme);
    for (std::string line; std::getline(lines, line);)
      inTable |= line.rfind("| ", 0) == 0 &&
                 (line.find("`" + o + "`") != std::string::npos || line.find("`" + o + " ") != std::string::npos);
    EXPECT_TRUE(inTable) << o << " is not in the README's option table";
  }
}

// The values that used to end in an uncaught exception, through the real binary.
TEST(AppBinary, ValuesThatOnceAbortedEndWithAnErrorAndStatus) {
  for (const std::string& args : {std::string("--camera 2147483648"), std::string("--camera 99999999999999"),
                                  "--scene " + std::string(100000, 's')}) {
    auto r = RunBinary("--headless " + args);
    EXPECT_EQ(r.status, kUsageError) << r.output.substr(0, 300);
    // This is how the C++ runtime's message begins when an exception is never caught.
    EXPECT_EQ(r.output.find("terminate called"), std::string::npos) << r.output.substr(0, 300);
    EXPECT_NE(r.output.find("quimbaro: --"), std::string::npos) << r.output.substr(0, 300);
  }
}

}  // namespace
