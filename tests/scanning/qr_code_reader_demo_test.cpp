/*
 * Plays through the simple scanner screen: the camera settling, the scan button, scanned and typed
 * codes, and the offer of a found dilemma. Scripted camera frames and clicks go in; the result
 * text, button look, reader status and panels are read back. A scan can't start until the reader
 * has left its initial state, so the tests first let some frames pass.
 */
#include "scanning/qr_code_reader_demo.h"

#include "scanning/input_code.h"
#include "scanning/screen_fixture.h"
#include "toolkit/text_input.h"
#include "toolkit/tween.h"
#include "toolkit/value_tweens.h"
#include "ui/modal_panel_controller.h"

namespace {
class SimpleScreen : public ScreenTest {
 protected:
  void SetUp() override {
    root = SpawnScreen("scanner_simple");
    ASSERT_TRUE(root);
    screen = QRCodeReaderDemo::Instance();
    ASSERT_TRUE(screen);
    // The panel's scale doubles as its open state: factor 0 is closed, 1 fully open.
    modalScale = root->FindChild("NotFound")->GetComponent<ScaleTween>();
  }
  // The screen switched off and on, as when its panel opens again.
  void OnAgain() {
    root->SetActive(false);
    rt.Step();
    root->SetActive(true);
    rt.Step();
  }
  // True only if the icon and every sprite of its frame are pure red, so a button that is only
  // partly recoloured counts as not red.
  bool Red() {
    bool red = screen->ic_button->color == Color{1, 0, 0, 1};
    for (Sprite* s : screen->ic_buttonFrame) red = red && s->color == Color{1, 0, 0, 1};
    return red;
  }
  Object* root = nullptr;
  QRCodeReaderDemo* screen = nullptr;
  ScaleTween* modalScale = nullptr;
};
}  // namespace

TEST_F(SimpleScreen, ScanButtonOnlyAfterTheCameraSettled) {
  // Opening the screen already plays the camera, before any button is pressed.
  EXPECT_EQ(cameras.camera->plays, 1);
  EXPECT_FALSE(rt.device.neverSleep);  // this screen leaves the sleep setting alone
  // A press this early is ignored: the reader stays in its initial state and the button keeps its
  // look.
  screen->StartScanning();
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::İnitialize);
  EXPECT_FALSE(Red());
  rt.Step(5);
  EXPECT_EQ(screen->resultText->text, "Escanea");
  rt.Advance(2);
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Paused);  // no scan by itself

  ASSERT_TRUE(ClickObject(*root->FindChild("ScanButton")));
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Running);
  EXPECT_EQ(screen->ic_button->spriteName, "square_1_complete");
  EXPECT_TRUE(Red());
  EXPECT_TRUE(screen->searchingRotation->object().activeSelf());
  EXPECT_TRUE(screen->searchingRotation->enabled());

  // The same button also stops the scan and puts the icon, its colour and the hidden spinner back.
  ASSERT_TRUE(ClickObject(*root->FindChild("ScanButton")));
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Paused);
  EXPECT_EQ(screen->ic_button->spriteName, "icon_qr");
  EXPECT_EQ(screen->ic_button->color, (Color{0, 0, 0, 1}));
  EXPECT_FALSE(screen->searchingRotation->object().activeSelf());
}

TEST_F(SimpleScreen, ScannedOutcomesInTheWordsOfDilemmas) {
  rt.Step(5);
  screen->StartScanning();
  cameras.camera->Show(CodeFrame("QVCATE0012"));
  ASSERT_TRUE(Until([&] { return screen->resultText->text == "¡Dilema encontrado!"; }));
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Paused);  // one scan per press
  EXPECT_EQ(rt.device.vibrations, 1);
  EXPECT_EQ(screen->ic_button->spriteName, "icon_qr");
  EXPECT_EQ(modalScale->factor(), 0);

  screen->StartScanning();
  cameras.camera->Show(CodeFrame("https://example.org/otra-cosa"));
  ASSERT_TRUE(Until([&] { return screen->resultText->text == "¡Dilema no encontrado!"; }));
  // The counter runs over the whole test, so 2 means that an unknown code vibrates once, just like
  // a known one.
  EXPECT_EQ(rt.device.vibrations, 2);
  rt.Advance(0.5);
  EXPECT_FLOAT_EQ(modalScale->factor(), 1);  // the not-found panel opened
  EXPECT_TRUE(QRCodeReaderDemo::IsKnownDilemma("QV24451MR3"));
  // The lookup is case-sensitive, which is why typed codes have to be upper-cased before they are
  // checked.
  EXPECT_FALSE(QRCodeReaderDemo::IsKnownDilemma("qvcate0012"));
}

TEST_F(SimpleScreen, TypedCodeIsUpperCasedAndHidesTheEntryWhenKnown) {
  rt.Step(5);
  auto* input = root->FindChild("CodeEntry/Input")->GetComponent<TextInput>();
  auto* code = root->FindChild("CodeEntry/Input")->GetComponent<InputCode>();
  auto* fade = root->FindChild("CodeEntry")->GetComponent<Tween>();
  // Puts the fade at its shown end, as if the entry were open, so that hiding it has a way to run
  // back.
  fade->Sample(1, true);
  input->SetValue("abc");
  code->SubmitQR();
  EXPECT_EQ(input->value(), "ABC");
  EXPECT_EQ(screen->resultText->text, "¡Dilema no encontrado!");
  EXPECT_TRUE(fade->forward());  // unknown: the entry stays

  input->SetValue("qvsila0003");
  code->SubmitQR();
  EXPECT_EQ(screen->resultText->text, "¡Dilema encontrado!");
  // Enabled and no longer forward means the fade is on its way back; half a second later it has
  // reached 0.
  EXPECT_TRUE(fade->enabled());
  EXPECT_FALSE(fade->forward());
  rt.Advance(0.5);
  EXPECT_FLOAT_EQ(fade->factor(), 0);
  code->ClearInput();
  EXPECT_EQ(input->value(), "");
}

TEST_F(SimpleScreen, AFoundDilemmaIsOfferedAndPlaysOnlyWhenChosen) {
  std::vector<std::string> played;
  auto sub = QRScannerManager::Instance()->OnQRFound.Subscribe([&](const QRCodeData& d) { played.push_back(d.id); });
  auto* found = root->FindChild("Found")->GetComponent<ModalPanelController>();
  auto* name = root->FindChild("Found/Name")->GetComponent<Label>();
  rt.Step(5);
  // Declining comes first, so an offer that outlived its panel would show up as a second played
  // dilemma at the end.
  for (const char* choice : {"Back", "Go"}) {
    SCOPED_TRACE(choice);
    screen->StartScanning();
    cameras.camera->Show(CodeFrame("QV28832MR3"));  // a box code: one of its challenges is drawn
    ASSERT_TRUE(Until([&] { return screen->resultText->text == "¡Dilema encontrado!"; }));
    EXPECT_EQ(name->text.empty(), false);
    EXPECT_TRUE(played.empty()) << "offered, not started";
    // "Go" clicks Play and "Back" clicks Stay. The std::string makes this compare text; two plain
    // char pointers would compare addresses.
    ASSERT_TRUE(ClickObject(*root->FindChild(std::string("Found/") + (choice == std::string("Go") ? "Play" : "Stay"))));
    cameras.camera->Show(CodeFrame("", 320, 240));
  }
  ASSERT_EQ(played.size(), 1u) << "only Jugar plays it";
  // The challenge is drawn from the box, so its exact id varies and only the start is checked:
  // rfind with position 0 can match nowhere else.
  EXPECT_EQ(played[0].rfind("QVSILA00", 0), 0u) << played[0];
  EXPECT_FALSE(found->OnNavigate.HasListeners()) << "closing the panel forgets the offer";
}

TEST_F(SimpleScreen, WithoutACameraItSaysSoAndPointsToTheTypedCode) {
  cameras.camera->noDevice = true;
  // The screen took its camera when it was spawned, so it has to open again to meet the missing
  // device.
  OnAgain();
  rt.Step(5);
  EXPECT_EQ(screen->resultText->text, "No hay cámara: escribe el código");
  EXPECT_EQ(log.Count("Camera is not ready yet."), 1) << "said once, not every frame";
  cameras.camera->noDevice = false;
  // The screen isn't reopened here: it keeps trying by itself and recovers within six frames.
  rt.Step(6);
  EXPECT_EQ(screen->resultText->text, "Escanea") << "a camera that appears is used";
}
