// The six languages of Ajustes → Idioma on every screen of the packaged scenes, through the scripted
// driver in process: every label, placeholder and list reads in the chosen language, fits its box
// at 1280×720 and at 800×450, and the choice holds from the next start's first frame.
#include <fstream>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "app/backends.h"
#include "app/screen_layout.h"
#include "app/text_fit.h"
#include "app_fixture.h"
#include "engine/object.h"
#include "engine/translation.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "profile/game_data_manager.h"
#include "toolkit/label.h"
#include "toolkit/popup_list.h"
#include "toolkit/text_input.h"

namespace {

// The settings list's entries, in the list's order, and what each catalogue calls the settings.
struct Language {
  // Passed as is to UpdateLang, and stored in dataGame.lang once chosen: "Galego", not "gl".
  const char* entry;
  // What Translation::Language() must report after the switch to `entry`.
  const char* code;
};
constexpr Language kLanguages[] = {{"Español", "es"}, {"English", "en"}, {"Català", "ca"},
                                   {"Euskera", "eu"}, {"Galego", "gl"},  {"Português", "pt"}};
// Words of the product's texts that are not Spanish: a Spanish table reads none of them.
const std::regex kEnglish(R"(\b(using|use|Rank|Lvl|premium|Skins|removed|required)\b|\(p?c\))");
// The output scales of a 1280×720 and an 800×450 window.
constexpr float kScales[] = {1.0f, 800.0f / 1280.0f};

// Each test gets its own engine, data folder and backends, but the language in Translation belongs
// to the whole process, so the fixture has to put it back itself. Members are built in declaration
// order and destroyed in reverse: `opened`, `temp` and `dataDir` are ready before `backends` is
// made, and `rt` outlives the physics and the driver that use its engine. Keep that order when
// adding a field.
class LanguagesFlowTest : public ::testing::Test {
 protected:
  LanguagesFlowTest() : backends(MakeHeadlessBackends(dataDir)), driver(rt.engine, [this] { rt.Step(); }) {
    // The catalogues were opened by the initialiser of `opened`, before this body ran; here the
    // result is only reported. It is an EXPECT because gtest's fatal assertions cannot be used in
    // a constructor.
    EXPECT_TRUE(opened);
    RegisterAllComponents();
    // Waits in the scripts need not last as long on the clock, which matters for a walk that stops
    // at every screen.
    driver.SetRealTimePacing(false);
    LoadContent();
  }
  // The language outlasts the fixture: the restart test ends in Galician, and without this the
  // next test in the process would begin there.
  ~LanguagesFlowTest() override { Translation::Use("es"); }

  std::string Run(const std::string& script) { return RunScript(driver, script, "languages"); }
  // Plays quitting and starting again inside one process. What the engine held is destroyed and
  // stepped first, then the language goes back to Spanish, and last the backends are rebuilt on
  // the same `dataDir`, so whatever the next scene knows of the player comes from what was stored.
  void Restart() {
    rt.engine.LoadSceneNow("1-splash-screen");
    // The loop goes by component, so an object that carries several is handed to Destroy once for
    // each of them.
    for (Component* c : rt.engine.AllComponents()) Object::Destroy(&c->object());
    rt.Step();
    Translation::Use("es");  // a new process starts in Spanish
    // Dropped before the new ones are made: the assignment alone would build the new backends
    // while the old ones still held the same data folder.
    backends.reset();
    backends = MakeHeadlessBackends(dataDir);
  }

  // The game's own Spanish, which no catalogue translates: the challenges and the rank names.
  void LoadContent() {
    // A missing or broken sheet makes the parse throw, so the test fails here instead of running
    // with an empty set and reporting every challenge as untranslated.
    std::ifstream in(std::string(QB_ASSETS_DIR) + "/catalogue/challenges.json");
    auto sheet = nlohmann::json::parse(in);
    for (const auto& row : sheet["dataArray"]) {
      content.insert(row["name"].get<std::string>());
      content.insert(row["description"].get<std::string>());
    }
    // Both ends count: ranks 0 to 10, eleven names.
    for (int rank = 0; rank <= 10; ++rank) content.insert(GameDataManager::GetRankInfo(rank).rankname);
  }
  // Says whether a text may stand without a catalogue entry: it is in the game's own content, it
  // is the player's nickname, or it is at most ten bytes long with no lower-case letter.
  // "QV24451MR3" is exactly ten and passes; "Jugar" is short enough but has lower-case letters and
  // needs an entry.
  bool Content(const std::string& text) const {
    if (content.count(text)) return true;
    // There may be no manager yet on the screen being checked, hence the null test before the
    // nickname.
    if (auto* data = GameDataManager::Instance(); data && text == data->dataPlayer.nickname) return true;
    // A code as typed (QV24451MR3), or one character of it in its box.
    return text.size() <= 10 &&
           std::none_of(text.begin(), text.end(), [](unsigned char ch) { return std::islower(ch); });
  }

  // What is wrong with the screen as it is now in the language in use: texts the catalogue does
  // not have, and labels that overflow their box at either window size.
  void Check(const std::string& screen, std::vector<std::string>& problems) {
    // Starts each problem line, for example "menu [gl] ", since the lines of all screens and
    // languages end up in one list.
    const std::string where = screen + " [" + Translation::Language() + "] ";
    // Laid out anew at each call, because the scripts and the language switch between calls change
    // what is on the screen.
    ScreenLayout layout(rt.engine);
    for (const LayoutItem& item : layout.items()) {
      // A panel faded out is still in the layout, but the player cannot read it.
      if (item.alpha < 0.01f) continue;
      for (auto& c : item.object->components()) {
        if (!c->IsRunning()) continue;
        std::string text;
        const Label* label = dynamic_cast<const Label*>(c.get());
        if (label) text = label->text;
        // Only an empty field shows its placeholder. With something typed in it `text` stays empty
        // and the component is skipped below, as the player's typing is not the product's text.
        if (auto* input = dynamic_cast<const TextInput*>(c.get()); input && input->value().empty())
          text = input->placeholder;
        if (auto* list = dynamic_cast<const PopupList*>(c.get())) text = list->value();
        // Skips what has nothing to translate: an empty text, or one of digits and ASCII signs
        // such as "00:30". Any byte from 0x80 up counts as a letter, because isalpha does not
        // recognise the bytes of a UTF-8 "ñ" or "é".
        if (std::none_of(text.begin(), text.end(), [](unsigned char ch) { return std::isalpha(ch) || ch >= 0x80; }))
          continue;
        const std::string path = item.object->Path();
        bool known = false;
        // `text` is the key as the field holds it and `shown` is what the player reads. The
        // missing-entry check needs the first and the English check the second: a field may hold
        // "using" as long as it shows "En uso".
        std::string shown = Translation::Translate(text, &known);
        if (!known && !Content(text)) problems.push_back(where + path + ": no entry for \"" + text + "\"");
        if (Translation::Language() == "es" && std::regex_search(shown, kEnglish))
          problems.push_back(where + path + ": English for a Spanish table: \"" + shown + "\"");
        // Placeholders and list values have had their texts checked by now; the measuring below is
        // for labels alone.
        if (!label) continue;
        // Each size is measured on its own, since glyph widths do not shrink in exact proportion
        // to the font: a label that fits at 1.0 can still overflow at 0.625.
        for (float scale : kScales) {
          FittedText f = fitter.Fit(*label, scale);
          if (!f.fits)
            problems.push_back(where + path + ": \"" + shown + "\" (" + std::to_string(int(f.width)) + "×" +
                               std::to_string(int(f.height)) + " at " + std::to_string(f.fontSize) + " px) overflows " +
                               std::to_string(int(label->size.x)) + "×" + std::to_string(int(label->size.y)) +
                               " at scale " + std::to_string(scale));
        }
      }
    }
  }

  // The screen the script leads to, checked in every language (switched there, as the settings
  // screen would), then back in Spanish.
  void CheckEveryLanguage(const std::string& screen, const std::string& script, std::vector<std::string>& problems) {
    // Runs once, in Spanish. The loop then changes the language on the open screen without leading
    // there again, so labels already on show have to follow the switch too.
    Run(script);
    for (const Language& l : kLanguages) {
      // The frame after the switch lets the screen update before it is checked.
      Run(std::string("call @GameDataManager.UpdateLang ") + l.entry + "\nframes 1\n");
      EXPECT_EQ(Translation::Language(), l.code);
      Check(screen, problems);
    }
    // The loop ends in Portuguese; going back means each script of the walk starts from the same
    // language.
    Run("call @GameDataManager.UpdateLang Español\nframes 1\n");
  }

  // First, before the backends' threads start: glibc reads the language from the environment.
  bool opened = Translation::Open(QB_LOCALE_DIR);
  // Declared before `backends`, so the folder is still there when they are destroyed.
  TempDir temp;
  std::filesystem::path dataDir = temp.path() / "data";
  // Held by pointer so that Restart can drop them and make new ones.
  std::unique_ptr<Backends> backends;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;
  TextFitter fitter;
  // Filled once by LoadContent and looked up by the untranslated text.
  std::set<std::string> content;
};

TEST_F(LanguagesFlowTest, EveryScreenReadsInEachLanguageAndEveryLabelFitsItsBoxAtBothWindowSizes) {
  struct Screen {
    const char* name;
    const char* script;  // from the screen before
  };
  // One continuous walk on a new profile: a row that does not open with "scene" carries on from
  // where the row above stopped, so rows cannot be moved or removed on their own. "tutorial 1"
  // needs the consent dialog of the row before it, and "shop: no credits" needs the confirmation
  // opened for skin_rubi, which costs 40.
  const Screen screens[] = {
      {"splash", "scene 1-splash-screen\nwait 1.6\n"},
      {"consent", "scene 3-mainmenu-screen\nwait 0.5\n"},
      {"tutorial 1", "tap Canvas/Consent/Dialog/Accept\nwait 1\n"},
      {"tutorial 2", "tap Canvas/Tutorial/Next\nwait 0.8\n"},
      {"tutorial 3", "tap Canvas/Tutorial/Next\nwait 0.8\n"},
      {"tutorial 4", "tap Canvas/Tutorial/Next\nwait 0.8\n"},
      {"tutorial 5", "tap Canvas/Tutorial/Next\nwait 0.8\n"},
      {"tutorial 6", "tap Canvas/Tutorial/Next\nwait 0.8\n"},
      {"menu", "tap Canvas/Tutorial/Next\nwait 1\n"},
      {"settings", "tap Canvas/Settings\nwait 0.5\n"},
      {"privacy", "tap Canvas/PanelSettings/Privacy\nwait 0.5\n"},
      {"shop: skins", "scene 3-mainmenu-screen\nwait 0.5\ntap Canvas/Shop\nwait 0.5\n"},
      {"shop: confirm", "tap Canvas/PanelShop/Areas/Skins/Grid/skin_rubi\nwait 0.4\n"},
      {"shop: no credits", "tap Canvas/PanelShop/ConfirmPanel/Dialog/Buy\nwait 0.3\n"},
      {"shop: offers", "wait 2\ntap Canvas/PanelShop/TabOffers\nwait 0.3\n"},
      {"shop: credits", "tap Canvas/PanelShop/TabCredits\nwait 0.3\n"},
      {"shop: skills", "tap Canvas/PanelShop/TabSkills\nwait 0.3\n"},
      {"night", "scene 3-mainmenu-screen\nwait 0.5\ntap Canvas/Night/Open\nwait 0.5\n"},
      {"scanner", "scene 2-MainGameScreen\nwait 1\n"},
      {"scanner: not a box code",
       "set @UiQRManager.codeparsed QV00000XX0\ncall @UiQRManager.SearchCodeSerial\nframes 2\n"},
      {"board scanner", "tap Canvas/QRScannerPanel/Board\nwait 0.5\n"},
      {"simple scanner: found",
       "scene 2-MainGameScreen\nwait 0.5\ntap Canvas/QRScannerPanel/Simple\nwait 0.5\n"
       "type Canvas/SimpleScannerPanel/CodeEntry/Input qv28832mr3\ntap Canvas/SimpleScannerPanel/CodeEntry/Submit\n"
       "wait 0.6\n"},
      {"simple scanner: not found",
       "tap Canvas/SimpleScannerPanel/Found/Stay\nwait 0.3\ntap Canvas/SimpleScannerPanel/CodeEntry/Clear\n"
       "type Canvas/SimpleScannerPanel/CodeEntry/Input QVXXXX\ntap Canvas/SimpleScannerPanel/CodeEntry/Submit\n"
       "wait 0.6\n"},
      {"loader",
       "scene 2-MainGameScreen\nset @UiQRManager.codeparsed QV24451MR3\ncall @UiQRManager.SearchCodeSerial\nwait "
       "0.7\n"},
      {"video", "wait 3\n"},
      {"timer", "tap Canvas/VideoScreen/Actions/Thirty\nframes 2\ntap Canvas/TimerPanel/Start\nwait 1.5\n"},
      {"die", "tap Canvas/TimerPanel/Row1/btn_dice\nwait 2\n"},
      {"empty video screen", "scene 2-MainGameScreen\nwait 0.5\ntap Canvas/QRScannerPanel/Back\nwait 0.5\n"},
      {"games", "tap Canvas/VideoScreen/Menu/Games\nwait 0.5\n"},
      {"instructions", "tap Canvas/PanelGames/Back\nwait 0.5\ntap Canvas/VideoScreen/Menu/Instructions\nwait 0.5\n"},
      {"final box", "scene 2-MainGameScreen\ncall Canvas.PushPanel PanelFinalBox\nwait 0.5\n"},
      {"interstitial", "tap Canvas/PanelFinalBox/Continue\nwait 1\n"},
      {"rewarded",
       "scene 2-MainGameScreen\ncall Canvas.PushPanel PanelFinalBox\nwait 0.5\n"
       "tap Canvas/PanelFinalBox/Watch\nwait 1\n"},
  };
  // Gathered over the whole walk and reported together, so one run lists what is wrong in all the
  // languages instead of stopping at the first.
  std::vector<std::string> problems;
  for (const Screen& s : screens) CheckEveryLanguage(s.name, s.script, problems);
  std::string listed;
  for (const std::string& p : problems) listed += p + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):\n" << listed;
}

// "print" gives the field as the game holds it and "show" gives it as the player reads it, so the
// two can be compared for the same path.
TEST_F(LanguagesFlowTest, ASpanishTableReadsSpanishWhileTheFieldsKeepTheProductsTexts) {
  const std::string skins = "Canvas/PanelShop/Areas/Skins/Grid/";
  const std::string both[] = {skins + "skin_clasico/Price/Text.text", skins + "skin_rubi/Price/Text.text",
                              skins + "skin_esmeralda/RankLocker/Pill/Text.text"};
  std::string script = std::string(kPastFirstStart) + "tap Canvas/Shop\nwait 0.5\n";
  // Puts two lines in the output for each field, the stored text and then the shown one: "= (c)40"
  // followed by "={coin} 40" for skin_rubi.
  for (const std::string& field : both) script += "print " + field + "\nshow " + field + "\n";
  script +=
      "tap Canvas/PanelShop/TabSkills\nwait 0.3\nprint Canvas/PanelShop/Areas/Skills/Grid/Speed/Level.text\n"
      "show Canvas/PanelShop/Areas/Skills/Grid/Speed/Level.text\n"
      "tap Canvas/PanelShop/TabCredits\nwait 0.3\nshow "
      "Canvas/PanelShop/Areas/Credits/Grid/credits_premium_5/Name.text\n"
      "scene 2-MainGameScreen\nwait 0.5\nset @UiQRManager.codeparsed QV00000XX0\ncall @UiQRManager.SearchCodeSerial\n"
      "frames 2\nprint @UiQRManager.resultText\nshow @UiQRManager.resultText\n"
      "set @UiQRManager.codeparsed QV24451MR3\ncall @UiQRManager.SearchCodeSerial\nframes 2\n"
      "print @UiQRManager.resultText\nshow @UiQRManager.resultText\n"
      "scene 2-MainGameScreen\nwait 0.5\ntap Canvas/QRScannerPanel/Simple\nwait 0.5\n"
      "type Canvas/SimpleScannerPanel/CodeEntry/Input qv28832mr3\ntap Canvas/SimpleScannerPanel/CodeEntry/Submit\n"
      "wait 0.6\nshow Canvas/SimpleScannerPanel/Found/Text.text\n";
  // The whole output is compared at once, so a line missing, added or out of order fails as well
  // as a wrong text.
  EXPECT_EQ(Run(script),
            skins + "skin_clasico/Price/Text.text=using\n" + skins + "skin_clasico/Price/Text.text=En uso\n" + skins +
                "skin_rubi/Price/Text.text= (c)40\n" + skins + "skin_rubi/Price/Text.text={coin} 40\n" + skins +
                "skin_esmeralda/RankLocker/Pill/Text.text=Rank 1 is required\n" + skins +
                "skin_esmeralda/RankLocker/Pill/Text.text=Necesitas el rango 1\n"
                "Canvas/PanelShop/Areas/Skills/Grid/Speed/Level.text=Lvl 1\n"
                "Canvas/PanelShop/Areas/Skills/Grid/Speed/Level.text=Nivel 1\n"
                "Canvas/PanelShop/Areas/Credits/Grid/credits_premium_5/Name.text=5 gemas\n"
                "@UiQRManager.resultText=¡Codigo Base no encontrado!\n"
                "@UiQRManager.resultText=Código no válido: revisa las diez letras de la carta\n"
                "@UiQRManager.resultText=¡Codigo encontrado!\n@UiQRManager.resultText=¡Código encontrado!\n"
                "Canvas/SimpleScannerPanel/Found/Text.text=¡Reto encontrado!\n");
}

TEST_F(LanguagesFlowTest, TheLanguageChosenInTheListIsStoredAsItsEntryAndShownFromTheNextStartsFirstFrame) {
  // Four taps from Español: English, Català, Euskera, Galego; leaving the screen stores it.
  std::string chosen = Run(std::string(kPastFirstStart) +
                           "tap Canvas/Settings\nframes 2\ntap Canvas/PanelSettings/Language/List\n"
                           "tap Canvas/PanelSettings/Language/List\ntap Canvas/PanelSettings/Language/List\n"
                           "tap Canvas/PanelSettings/Language/List\nframes 1\nshow Canvas/PanelSettings/Title.text\n"
                           "tap Canvas/PanelSettings/Back\nframes 2\nprint @GameDataManager.dataGame.lang\n");
  EXPECT_EQ(chosen, "Canvas/PanelSettings/Title.text=Axustes\n@GameDataManager.dataGame.lang=Galego\n");

  // The same data folder with everything else new: the stored "Galego" is all that carries the
  // choice over.
  Restart();
  // Without this the "gl" below could be left over from before the restart and would prove
  // nothing. It is fatal for that reason.
  ASSERT_EQ(Translation::Language(), "es");
  // Called directly and not through a script, so that no frame is stepped before the language is
  // read.
  rt.engine.LoadSceneNow("3-mainmenu-screen");
  EXPECT_EQ(Translation::Language(), "gl") << "before the first frame";
  EXPECT_EQ(Run("show Canvas/Play/Label.text\nwait 0.5\ntap Canvas/Settings\nframes 2\n"
                "print Canvas/PanelSettings/Language/List.value\n"),
            "Canvas/Play/Label.text=Xogar\nCanvas/PanelSettings/Language/List.value=Galego\n");
}

// A first start, as the installed program makes it: the device's language when it is one of the
// six, Spanish otherwise.
TEST(LanguagesFirstStart, TakesTheDevicesLanguageWhenItIsOneOfTheSix) {
  struct Case {
    const char* locale;
    const char* shown;
  };
  // French is not one of the six, so its case expects the Spanish "Jugar".
  const Case cases[] = {{"ca_ES.UTF-8", "Juga"}, {"pt_PT.UTF-8", "Jogar"}, {"fr_FR.UTF-8", "Jugar"}};
  for (const Case& c : cases) {
    // A new folder for each case: a profile left by the case before would make this no longer a
    // first start.
    TempDir dir;
    std::string script = dir.Write("start.txt", "scene 3-mainmenu-screen\nframes 1\nshow Canvas/Play/Label.text\n");
    // A process of its own, as the locale is taken from the environment at the start. LC_ALL
    // outranks LANG and the other LC_ variables, but gettext puts LANGUAGE above it, so that one
    // is emptied in case the machine running the test sets it.
    RunResult r = RunBinary("--headless --data-dir " + (dir.path() / "data").string() + " --script " + script,
                            std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LANGUAGE= LC_ALL=") + c.locale);
    EXPECT_EQ(r.status, 0) << r.output;
    // The newline closes the match: without it the Catalan "Juga" would also be found in the
    // Spanish "Jugar", and a start that fell back to Spanish would pass.
    EXPECT_NE(r.output.find(std::string("Canvas/Play/Label.text=") + c.shown + "\n"), std::string::npos)
        << c.locale << ":\n"
        << r.output;
  }
}

}  // namespace
