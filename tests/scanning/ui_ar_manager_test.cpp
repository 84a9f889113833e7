/*
 * Runs the AR scanner screen against scripted tracking and a scripted camera, and checks when
 * board images and typed ids are found or missed. SetUp opens the screen through Open, which also
 * starts recording: the screen's own events with their times, and the ids and misses that the
 * catalogue reports. Tests then show an image to the tracker and advance the clock past the
 * hold-off, or type an id and search for it, which answers at once.
 */
#include "scanning/ui_ar_manager.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scanning/ar_fixture.h"
#include "toolkit/text_input.h"
#include "toolkit/tween.h"

namespace {
class ARScreen : public ARTest {
 protected:
  // Open is separate so that a test can open the screen again from a changed prefab.
  void SetUp() override { Open(Prefab("scanner_ar")); }
  void Open(const nlohmann::json& prefab) {
    // Taken before the spawn, because spawning enables the screen and the hold-off is measured
    // from then.
    enabledAt = Now();
    auto roots = Spawn({{"objects", {Prefab("scanner_catalogue"), prefab}}});
    ASSERT_EQ(roots.size(), 2u);
    root = roots[1];
    screen = root->GetComponent<UiARManager>();
    catalogue = QRScannerManager::Instance();
    ASSERT_TRUE(screen && catalogue && screen->ARReader);
    // The screen's events carry no id, so they are stored with the time; the ids come from the
    // catalogue's subscription below.
    screen->OnEventQRFound.AddListener([this] { events.push_back({"found", Now()}); });
    screen->OnEventQRMissed.AddListener([this] { events.push_back({"missed", Now()}); });
    foundSub = catalogue->OnQRFound.Subscribe([this](const QRCodeData& d) { found.push_back(d.id); });
    missedSub = catalogue->OnQRMissed.Subscribe([this] { ++missed; });
  }
  std::string Status() { return screen->resultText->text; }
  ImageTrackingSession* Session() { return root->FindChild("Session")->GetComponent<ImageTrackingSession>(); }

  struct Event {
    std::string what;
    double at;
  };
  Object* root = nullptr;
  UiARManager* screen = nullptr;
  QRScannerManager* catalogue = nullptr;
  std::vector<Event> events;
  std::vector<std::string> found;
  int missed = 0;
  double enabledAt = 0;
  // Declared after found and missed, so they are destroyed before the members their callbacks
  // write to.
  Subscription foundSub, missedSub;
};
}  // namespace

TEST_F(ARScreen, StartsTheTrackerAndShowsItsCameraWhileTheQRReaderStaysIdle) {
  EXPECT_EQ(catalogue->QRReader, screen->QRReader);
  EXPECT_TRUE(rt.device.neverSleep);
  EXPECT_FALSE(rt.device.autoRotation.portrait);
  EXPECT_FALSE(rt.device.autoRotation.portraitUpsideDown);
  EXPECT_TRUE(Session()->IsRunning());
  EXPECT_TRUE(cameras.camera->IsPlaying());
  rt.Advance(2);
  // Started once: the start routine's second start finds it running.
  EXPECT_EQ(tracking.Starts(), 1);
  EXPECT_TRUE(screen->image->HasTexture());
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::İnitialize);
  screen->StartScanning();  // nothing to scan with: the reader never settles here
  EXPECT_EQ(screen->QRReader->Status(), ReadStatus::İnitialize);
  root->SetActive(false);
  EXPECT_FALSE(Session()->IsRunning());
  EXPECT_EQ(tracking.Stops(), 1);
  EXPECT_FALSE(cameras.camera->IsPlaying());
}

TEST_F(ARScreen, ABoardImageOfTheCatalogueIsFoundWithItsFeedbackAndAgainAfterEachHoldOff) {
  tracking.Show("QVTABL0001");
  // The first detection is due 3.1 s after the enable: 0.1 s until the start routine re-arms the
  // hold-off, then 3 s. The rest is margin, too short for a second detection.
  rt.Advance(3.3);
  EXPECT_EQ(Status(), "¡Codigo encontrado!");
  ASSERT_EQ(found, (std::vector<std::string>{"QVTABL0001"}));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].what, "found");
  EXPECT_EQ(rt.device.vibrations, 1);
  EXPECT_EQ(rt.audio.Count("sound", "found"), 1);
  EXPECT_TRUE(root->FindChild("Feedback")->GetComponent<Tween>()->enabled());  // the green flash
  EXPECT_TRUE(log.Contains("No scan running"));                                // StopScanning stops the idle reader
  // The tracker keeps running: the board still in view is found again.
  EXPECT_TRUE(Session()->IsRunning());
  // One more hold-off, so exactly one more find.
  rt.Advance(3);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(missed, 0);
}

TEST_F(ARScreen, TheFirstDetectionComesAfterTheStartRoutinesHoldOffAndALaterEnablesAfterItsOwn) {
  tracking.Show("QVTABL0002");
  rt.Advance(4);
  ASSERT_FALSE(events.empty());
  // Re-armed by the start routine 0.1 s after the enable.
  EXPECT_GE(events[0].at, enabledAt + 3.1);
  // The upper bound allows three frames, as detection can only happen on a frame and not at the
  // exact moment.
  EXPECT_LT(events[0].at, enabledAt + 3.1 + 3 * TestRuntime::kFrame);
  root->SetActive(false);
  rt.Advance(1);
  // Drops the finds of the first enable, so that events[0] belongs to the second.
  events.clear();
  const double reenabled = Now();
  root->SetActive(true);
  rt.Advance(4);
  ASSERT_FALSE(events.empty());
  // Here the bound is 3 s and not 3.1 s: a later enable counts its hold-off from the enable
  // itself.
  EXPECT_GE(events[0].at, reenabled + 3);
  EXPECT_LT(events[0].at, reenabled + 3 + 3 * TestRuntime::kFrame);
}

TEST_F(ARScreen, AnImageWhoseNameIsNoChallengeMissesWithItsFeedbackAfterEachHoldOff) {
  // A library with a picture under a name the catalogue lacks.
  const auto dir = std::filesystem::temp_directory_path() / ("qb_ar_" + std::to_string(::getpid()));
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  std::filesystem::create_directories(dir);
  // The picture is the board of QVTABL0001 under the name QVTABL0099, so the tracker can recognise
  // it while the catalogue has no entry for its name.
  std::ofstream(dir / "library.json") << R"({"images": [{"name": "QVTABL0099", "file": ")"
                                      << std::string(QB_ASSETS_DIR) + "/boards/QVTABL0001.png"
                                      << R"("}]})";
  // The screen that SetUp opened has to go before a second one is spawned with another library.
  Object::Destroy(root);
  rt.Step();
  nlohmann::json prefab = Prefab("scanner_ar");
  // Points the Session child at the temporary library; the rest of the prefab stays as it is.
  prefab["children"] = {
      {{"name", "Session"},
       {"components", {{{"type", "ImageTrackingSession"}, {"referenceLibrary", (dir / "library.json").string()}}}}}};
  events.clear();
  Open(prefab);
  // Deleted as soon as the screen is open, which relies on library.json having been read during
  // the spawn.
  std::filesystem::remove_all(dir);
  tracking.Show("QVTABL0099");
  rt.Advance(3.3);
  EXPECT_EQ(Status(), "¡Codigo no encontrado!");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].what, "missed");
  EXPECT_EQ(missed, 1);
  EXPECT_EQ(rt.device.vibrations, 1);
  EXPECT_EQ(rt.audio.Count("sound", "found"), 0);
  // A miss starts a hold-off too: without one, 3 s of frames would give far more than one further
  // miss.
  rt.Advance(3);
  EXPECT_EQ(missed, 2);
  EXPECT_EQ(rt.device.vibrations, 2);
  EXPECT_TRUE(found.empty());
}

TEST_F(ARScreen, TypedIdsAreLookedUpAsTheyAreUpperCasedAndABoxCodeIsNoId) {
  auto* input = root->FindChild("Serial/Input")->GetComponent<TextInput>();
  // Each typed character goes to a label of its own, as typed; upper-casing happens only in the
  // search.
  input->SetValue("qvta");
  EXPECT_EQ(screen->codeNumb[0]->text, "q");
  EXPECT_EQ(screen->codeNumb[3]->text, "a");
  EXPECT_EQ(screen->codeNumb[4]->text, "");
  input->SetValue("qvtabl000");  // nine characters: nothing
  screen->SearchCodeSerial();
  EXPECT_TRUE(events.empty());

  input->SetValue("qvtabl0002");
  screen->SearchCodeSerial();
  EXPECT_EQ(found, (std::vector<std::string>{"QVTABL0002"}));
  EXPECT_EQ(Status(), "¡Codigo encontrado!");
  EXPECT_EQ(rt.audio.Count("sound", "found"), 1);

  // Ten characters long, so it is searched, but this screen looks for challenge ids only and
  // answers a box code with a miss.
  input->SetValue("QV28832MR3");
  screen->SearchCodeSerial();
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(missed, 1);
  EXPECT_EQ(Status(), "¡Codigo no encontrado!");
  EXPECT_FALSE(log.Contains("Buscasdtes"));  // never drawn as a box

  screen->CodeSerialClear();
  EXPECT_EQ(screen->codeparsed->text, "");
  for (Label* l : screen->codeNumb) EXPECT_EQ(l->text, "");
}
