/*
 * Runs the scanner screen from its prefab, with the real catalogue and decoder and a scripted
 * camera. Here the screen drives its reader itself, so the tests only move time, show pictures or
 * type a code. A scanned or typed box code goes through two lookups: the box first, then the
 * challenge drawn for it, and each reports found or missed. The tests follow that through the
 * status text, the screen's events, the catalogue's signals, vibration, sound and log.
 */
#include "scanning/ui_qr_manager.h"

#include "scanning/screen_fixture.h"
#include "toolkit/image.h"
#include "toolkit/text_input.h"
#include "toolkit/tween.h"

namespace {
// Records two channels: events holds what the screen reports, in order, while found and missed
// hold what the catalogue signals. One box code can give two events but a single id in found. A
// failed ASSERT in SetUp keeps the test body from running.
class QRScreen : public ScreenTest {
 protected:
  void SetUp() override {
    root = SpawnScreen("scanner_qr");
    ASSERT_TRUE(root);
    screen = root->GetComponent<UiQRManager>();
    catalogue = QRScannerManager::Instance();
    ASSERT_TRUE(screen && catalogue);
    screen->OnEventQRFound.AddListener([this] { events.push_back("found"); });
    screen->OnEventQRMissed.AddListener([this] { events.push_back("missed"); });
    foundSub = catalogue->OnQRFound.Subscribe([this](const QRCodeData& d) { found.push_back(d.id); });
    missedSub = catalogue->OnQRMissed.Subscribe([this] { ++missed; });
  }
  // Camera settled and the start routine has begun the scan.
  void Scanning() {
    // Covers the settling frames and the one-second wait before the screen starts its scan.
    rt.Advance(1.1);
    ASSERT_EQ(screen->QRReader->Status(), ReadStatus::Running);
  }
  std::string Status() { return screen->resultText->text; }

  Object* root = nullptr;
  UiQRManager* screen = nullptr;
  QRScannerManager* catalogue = nullptr;
  std::vector<std::string> events, found;
  int missed = 0;
  Subscription foundSub, missedSub;
};
}  // namespace

TEST_F(QRScreen, StartsTheCameraSettlesAndScansAfterASecond) {
  EXPECT_EQ(catalogue->QRReader, screen->QRReader);
  EXPECT_EQ(cameras.camera->plays, 1);
  EXPECT_TRUE(rt.device.neverSleep);
  EXPECT_FALSE(rt.device.autoRotation.portrait);
  EXPECT_FALSE(rt.device.autoRotation.portraitUpsideDown);
  EXPECT_TRUE(rt.device.autoRotation.landscapeLeft);
  cameras.camera->rotation = 0;
  // Mirrored with no rotation: the preview is flipped by its y scale, which becomes -1.
  cameras.camera->mirrored = true;
  rt.Step(5);
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Paused);
  EXPECT_EQ(Status(), "Escanea");
  EXPECT_TRUE(screen->image->HasTexture());  // the preview shows the camera
  EXPECT_EQ(screen->image->object().transform.scale, (Vec3{1, -1, 1}));
  // Half a second is too early; with the 0.6 s below the wait of one second is over.
  rt.Advance(0.5);
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Paused);
  rt.Advance(0.6);
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Running);
  EXPECT_EQ(Status(), "Escaneando...");
}

TEST_F(QRScreen, BoxCodeInViewFindsAChallengeOfItsBox) {
  Scanning();
  cameras.camera->Show(CodeFrame("QV24451MR3"));
  ASSERT_TRUE(Until([&] { return !found.empty(); }));
  EXPECT_EQ(Status(), "¡Codigo encontrado!");
  ASSERT_EQ(found.size(), 1u);
  // The challenge is drawn, so only the first eight characters are certain.
  EXPECT_EQ(found[0].substr(0, 8), "QVSITU00");
  EXPECT_TRUE(log.Contains("Buscasdtes QV24451MR3 y te dio este " + found[0]));
  // One for the box code and one for the drawn challenge, with a vibration each. The sound plays
  // once, for the pair.
  EXPECT_EQ(events, (std::vector<std::string>{"found", "found"}));
  EXPECT_EQ(rt.device.vibrations, 2);
  EXPECT_EQ(rt.audio.Count("sound", "found"), 1);
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Paused);
  auto* flash = root->FindChild("Feedback")->GetComponent<Tween>();
  EXPECT_TRUE(flash->enabled());  // the green flash plays
  EXPECT_FALSE(root->FindChild("MissFeedback")->GetComponent<Tween>()->enabled());
  // The code is still in view, so only the stopped scan keeps it from being found again.
  rt.Advance(0.5);  // stopped: nothing more
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(QRScreen, ChallengeIdIsNoBoxCodeAndKeepsMissingWhileInView) {
  Scanning();
  cameras.camera->Show(CodeFrame("QVSITU0007"));
  // Two misses from one picture show that a miss does not stop the scan, unlike a box code.
  ASSERT_TRUE(Until([&] { return missed >= 2; }));
  EXPECT_EQ(Status(), "¡Codigo Base no encontrado!");
  EXPECT_EQ(events[0], "missed");
  EXPECT_EQ(int(events.size()), rt.device.vibrations);
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Running);  // the scan goes on
  EXPECT_TRUE(found.empty());
}

TEST_F(QRScreen, DrawnIdMissingFromTheSheet) {
  Scanning();
  // Empties the challenge sheet but not the boxes: the first lookup still succeeds and draws an
  // id, and the second finds no entry for it. So the events are found, then missed, the sound
  // stays silent and the scan still stops.
  catalogue->codes.clear();
  EXPECT_FALSE(screen->OnFound(std::nullopt, "QV53189MR3"));
  EXPECT_EQ(Status(), "¡Codigo no encontrado!");
  EXPECT_EQ(events, (std::vector<std::string>{"found", "missed"}));
  EXPECT_EQ(missed, 1);
  EXPECT_EQ(rt.device.vibrations, 2);
  EXPECT_EQ(rt.audio.Count("sound", "found"), 0);
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Paused);
  EXPECT_TRUE(log.Contains("Buscasdtes QV53189MR3 y te dio este QVCATE00"));
}

TEST_F(QRScreen, TypedSerial) {
  Scanning();
  auto* input = root->FindChild("Serial/Input")->GetComponent<TextInput>();
  // Three characters fill the first three of ten labels, one each, and the other seven stay empty.
  input->SetValue("qv2");  // the field shows capitals as they are typed
  EXPECT_EQ(screen->codeparsed->text, "QV2");
  ASSERT_EQ(screen->codeNumb.size(), 10u);
  EXPECT_EQ(screen->codeNumb[0]->text, "Q");
  EXPECT_EQ(screen->codeNumb[2]->text, "2");
  for (int i = 3; i < 10; ++i) EXPECT_EQ(screen->codeNumb[i]->text, "");

  // Nine and eleven characters: a search needs exactly ten, and otherwise does nothing, not even
  // report a miss.
  for (std::string wrong : {"012345678", "01234567890"}) {
    screen->codeparsed->SetText(wrong);
    screen->SearchCodeSerial();
  }
  EXPECT_TRUE(events.empty());

  // Set on the label directly, past the input field that makes capitals, so the search has to do
  // it itself.
  screen->codeparsed->SetText("qv24451mr3");  // lower-case: upper-cased, then a box code
  screen->SearchCodeSerial();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].substr(0, 8), "QVSITU00");

  screen->codeparsed->SetText("0123456789");
  screen->SearchCodeSerial();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].substr(0, 8), "QVSUNA00");

  screen->CodeSerialClear();
  EXPECT_EQ(screen->codeparsed->text, "");
  for (Label* l : screen->codeNumb) EXPECT_EQ(l->text, "");
}

TEST_F(QRScreen, TypedCodesCountByCharacterNotByByte) {
  Scanning();
  auto* input = root->FindChild("Serial/Input")->GetComponent<TextInput>();
  // Three characters in five bytes. Splitting by byte would fill five labels and cut both accented
  // letters in half.
  input->SetValue("ñá1");
  EXPECT_EQ(screen->codeNumb[0]->text, "Ñ");
  EXPECT_EQ(screen->codeNumb[1]->text, "Á");
  EXPECT_EQ(screen->codeNumb[2]->text, "1");
  EXPECT_EQ(screen->codeNumb[3]->text, "");
  // Ten characters, eleven bytes: searched, and answered like any unknown code.
  input->SetValue("qv24451mrñ");
  screen->SearchCodeSerial();
  EXPECT_EQ(screen->resultText->text, "¡Codigo Base no encontrado!");
  EXPECT_TRUE(found.empty());
  // Nine characters in ten bytes is still too short.
  input->SetValue("qv24451mñ");
  // Cleared because the search above left its message there; only then does an empty text prove
  // that this one did nothing.
  screen->resultText->SetText("");
  screen->SearchCodeSerial();
  EXPECT_EQ(screen->resultText->text, "");
}

TEST_F(QRScreen, ReenablingAfterSettleScansAtOnce) {
  Scanning();
  // Disabling the screen pauses the reader and stops the camera. When it is enabled again the scan
  // is running with no step in between, so the one-second wait applies to the first start only.
  root->SetActive(false);
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Paused);
  EXPECT_FALSE(cameras.camera->IsPlaying());
  root->SetActive(true);
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Running);
  EXPECT_TRUE(cameras.camera->IsPlaying());
  // Listeners were re-added once: one status text per change.
  screen->StopScanning();
  EXPECT_EQ(Status(), "Escanea");
}

TEST_F(QRScreen, TheScanButtonSaysWhatAPressDoes) {
  auto* label = root->FindChild("Serial/Scan/Text")->GetComponent<Label>();
  EXPECT_EQ(label->text, "Escanear");
  Scanning();
  EXPECT_EQ(label->text, "Detener escaneo");
  // One button both ways: a press stops a running scan and starts a paused one, and the label
  // follows the status.
  ASSERT_TRUE(ClickObject(*root->FindChild("Serial/Scan")));
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::Paused);
  EXPECT_EQ(label->text, "Escanear");
  ASSERT_TRUE(ClickObject(*root->FindChild("Serial/Scan")));
  EXPECT_EQ(label->text, "Detener escaneo");
}

TEST_F(QRScreen, WithoutACameraItSaysSoAndTheTypedCodeStillWorks) {
  cameras.camera->noDevice = true;
  // The screen already started with a camera, so it is switched off and on to make it start again
  // without one.
  root->SetActive(false);
  rt.Step();
  root->SetActive(true);
  rt.Advance(2);
  EXPECT_EQ(Status(), "No hay cámara: escribe el código");
  // The typed code takes the same lookups without the reader, so it is found although no scan can
  // run.
  screen->codeparsed->SetText("QV24451MR3");
  screen->SearchCodeSerial();
  EXPECT_EQ(Status(), "¡Codigo encontrado!");
  EXPECT_EQ(found.size(), 1u);
}
