/*
 * Checks the desktop services against a real clipboard, real files and real child processes. SDL's
 * dummy driver supplies the clipboard, a folder under the temp directory takes the place of the
 * data folder, and small shell scripts put first on PATH answer for the desktop tools. The data
 * folder, PATH and HOME belong to the whole process, so the tests that change them put the old
 * values back at the end.
 */
#include "platform/sharing/desktop/desktop_mobile_services.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/files/files.h"
#include "platform/sharing/mobile_services.h"

namespace fs = std::filesystem;

namespace {
TEST(DesktopMobileServices, SharingPutsTheAddressOnTheClipboardAndTellsThePlayer) {
  DesktopMobileServices kit;
  std::vector<std::string> notices;
  kit.notice = [&](const std::string& text, double) { notices.push_back(text); };
  // Without a video subsystem there is no clipboard: nothing is claimed.
  EXPECT_FALSE(kit.ShareUrl(ProductPageAddress(), ""));
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  // SDL picks its video driver during SDL_Init, so the variable has to be set before this line;
  // the 0 passed to setenv keeps a driver the caller has already chosen.
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_TRUE(kit.ShareUrl(ProductPageAddress(), ""));
  char* text = SDL_GetClipboardText();
  EXPECT_EQ(std::string(text), ProductPageAddress());
  SDL_free(text);
  EXPECT_EQ(ProductPageAddress().find("://"), std::string::npos);  // host and path, no scheme
  kit.ShowNotice("Enlace copiado", 2.0);
  // Exactly one entry: neither ShareUrl call above has sent a notice of its own through the hook.
  EXPECT_EQ(notices, std::vector<std::string>{"Enlace copiado"});
  SDL_Quit();
}

TEST(ProductPage, AddressesAreReadAsTheShareButtonsSendThem) {
  EXPECT_EQ(ProductPageAddress().find("://"), std::string::npos);
  EXPECT_EQ(ProductPageAddress().find(".example"), std::string::npos) << "a real page, not a placeholder";
  const std::pair<const char*, const char*> good[] = {
      {"quimbaro.es/juego", "quimbaro.es/juego"},
      {"  https://Quimbaro.ES/juego?ref=app  ", "quimbaro.es/juego?ref=app"},
      {"http://tienda.example.org:8080/caja%20roja", "tienda.example.org:8080/caja%20roja"},
      {"juego.quimbaro.es", "juego.quimbaro.es"},
  };
  for (auto [text, address] : good) {
    std::string error;
    EXPECT_EQ(ParseProductPageAddress(text, &error), std::optional<std::string>(address)) << text << ": " << error;
  }
  // In turn: nothing, a scheme without a host, two other schemes, a host without a dot, a space in
  // the path, a doubled dot, a port that is not a number and a leading dot.
  for (const char* bad : {"", "https://", "javascript:alert(1)//x.es", "ftp://quimbaro.es/juego", "localhost/juego",
                          "quimbaro.es/mi juego", "quimbaro..es<", "quimbaro.es:80a/x", ".quimbaro.es"}) {
    std::string error;
    EXPECT_EQ(ParseProductPageAddress(bad, &error), std::nullopt) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(DesktopMobileServices, InitialisesOnceAndKeepsTheInstallationTime) {
  auto dir = fs::temp_directory_path() / ("qb_sharing_" + std::to_string(::getpid()));
  std::string before = Files::DataFolder();
  Files::SetDataFolder(dir.string());
  DesktopMobileServices kit;
  EXPECT_FALSE(kit.IsInitialized());
  kit.Initialize();
  EXPECT_TRUE(kit.IsInitialized());
  auto first = kit.InstallationTime();
  EXPECT_GT(first, 1600000000);
  // A second object, on which Initialize is not called, must give the same time: the answer
  // belongs to the data folder, not to one object.
  DesktopMobileServices later;
  EXPECT_EQ(later.InstallationTime(), first);
  Files::SetDataFolder(before);
  fs::remove_all(dir);
}
// A folder or FIFO where the record should be: read at once as a damaged record and replaced.
TEST(DesktopMobileServices, AFolderOrFifoAtTheInstallationTimeIsReplacedWithoutBlocking) {
  auto dir = fs::temp_directory_path() / ("qb_install_" + std::to_string(::getpid()));
  std::string before = Files::DataFolder();
  Files::SetDataFolder(dir.string());
  const fs::path record = dir / "installation_time";
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    // Clears the record the previous round left behind, so that the FIFO or folder can take its
    // name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (fifo)
      ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0);
    else
      fs::create_directories(record / "inner");
    // Shared with the thread, which may outlive this test if the read blocks; a promise on the
    // stack would be gone by then.
    auto answer = std::make_shared<std::promise<std::int64_t>>();
    auto time = answer->get_future();
    // On a thread, so that a read that blocks fails the test instead of hanging it.
    std::thread([answer] { answer->set_value(DesktopMobileServices().InstallationTime()); }).detach();
    ASSERT_EQ(time.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the read is blocked";
    std::int64_t first = time.get();
    EXPECT_GT(first, 1600000000);
    // The folder case has a subfolder inside, so replacing it takes more than removing an empty
    // directory.
    EXPECT_TRUE(fs::is_regular_file(record));
    EXPECT_EQ(DesktopMobileServices().InstallationTime(), first);
  }
  Files::SetDataFolder(before);
  fs::remove_all(dir);
}
}  // namespace

namespace {
// A folder of stand-in desktop tools on PATH and a home of its own, for one test.
class DesktopDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tools);
    fs::create_directories(home);
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("PATH", (tools.string() + ":" + oldPath).c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    ::setenv("HOME", oldHome.c_str(), 1);
    fs::remove_all(root);
  }
  // Writes an executable script, replacing an earlier one of the same name, so a test can change a
  // tool's answer halfway. The file is closed before anyone runs it, which flushes the text.
  void Tool(const std::string& name, const std::string& body) {
    const fs::path p = tools / name;
    FILE* f = fopen(p.c_str(), "w");
    fputs(("#!/bin/sh\n" + body).c_str(), f);
    fclose(f);
    fs::permissions(p, fs::perms::owner_all);
  }
  static std::string Read(const fs::path& p) {
    std::string text;
    Files::ReadAllBytes(p.string(), text);
    return text;
  }
  // Declared before tools and home, whose initialisers use it: members are initialised in order of
  // declaration.
  fs::path root = fs::temp_directory_path() / ("qb_documents_" + std::to_string(::getpid()));
  fs::path tools = root / "bin";
  fs::path home = root / "home";
  std::string oldPath, oldHome;
  DesktopMobileServices kit;
};

TEST_F(DesktopDocumentsTest, TheDocumentsFolderIsTheDesktopsOwnElseDocumentsElseHome) {
  const fs::path documentos = home / "Documentos";
  fs::create_directories(documentos);
  // Prints the folder only when asked for DOCUMENTS; for another name the script prints nothing
  // and fails.
  Tool("xdg-user-dir", "[ \"$1\" = DOCUMENTS ] && echo '" + documentos.string() + "'\n");
  EXPECT_EQ(kit.DocumentsFolder(), documentos);
  // Set to the home folder (none chosen), or to a folder that is gone: ~/Documents, else the home.
  Tool("xdg-user-dir", "echo \"$HOME\"\n");
  EXPECT_EQ(kit.DocumentsFolder(), home);
  fs::create_directories(home / "Documents");
  EXPECT_EQ(kit.DocumentsFolder(), home / "Documents");
  Tool("xdg-user-dir", "echo /no/such/folder\n");
  EXPECT_EQ(kit.DocumentsFolder(), home / "Documents");
  fs::remove(tools / "xdg-user-dir");  // not installed
  EXPECT_EQ(kit.DocumentsFolder(), home / "Documents");
}

TEST_F(DesktopDocumentsTest, TheViewerGetsTheFileAsOneArgumentNeverThroughAShell) {
  const fs::path asked = root / "asked";
  // Writes one line per argument into a .part file and then renames it, so the wait below cannot
  // see a half-written answer.
  Tool("xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + asked.string() + ".part' && mv '" +
                       asked.string() + ".part' '" + asked.string() + "'\n");
  const fs::path file = home / "Quimbaro - cartas y tableros; $(touch pwned) `touch pwned2`.pdf";
  ASSERT_TRUE(kit.OpenDocument(file));
  // xdg-open runs on its own: wait for what it wrote, with a generous limit.
  for (int i = 0; i < 1000 && !fs::exists(asked); ++i) ::usleep(10000);
  EXPECT_EQ(Read(asked), file.string() + "\n") << "one argument, the whole name";
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(home / "pwned2"));
  fs::remove(tools / "xdg-open");
  ::setenv("PATH", tools.c_str(), 1);  // and no other xdg-open either
  // PATH now holds just the emptied tools folder, so the lookup has nothing to find and the call
  // must report failure.
  EXPECT_FALSE(kit.OpenDocument(file)) << "no viewer to ask";
}
}  // namespace
