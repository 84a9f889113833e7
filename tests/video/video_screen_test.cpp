/*
 * Checks a video screen as a running scene: objects are built in a test runtime, stepped by hand,
 * and read back through labels, the progress bar, the button row, the player's state and log
 * lines. VideoScreenTest wires the screen and hands its parts to the tests, and
 * CatalogueScreenTest adds a challenge catalogue on top. A test calls the screen, a button or a
 * manager, then StepUntil runs the scene until the awaited state appears. Local clips and a
 * counting server feed the player, which lets a test tell a download from a cache hit. References
 * are assigned before the step in which components first run.
 */
#include <set>

#include "catalogue/components.h"
#include "catalogue/qr_scanner_manager.h"
#include "platform/content/store_address.h"
#include "platform/sharing/recording_mobile_services.h"
#include "services/mobile_services_manager.h"
#include "toolkit/click_area.h"
#include "toolkit/components.h"
#include "toolkit/grid.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"
#include "toolkit/tween_player.h"
#include "toolkit/value_tweens.h"
#include "ui/simple_event.h"
#include "video/components.h"
#include "video/game_selection_btn.h"
#include "video/media_player.h"
#include "video/new_video_manager.h"
#include "video/video_fixture.h"
#include "video/video_instruction_btn.h"
#include "video/video_instruction_manager.h"
#include "video/video_player_manager.h"
#include "video/video_transition_manager.h"

namespace {
class VideoScreenTest : public VideoFixture {
 protected:
  // The screen finds none of its parts here by itself: label, bar, row, player and buttons are
  // assigned one by one, and only then does rt.Step() let the components run for the first time. A
  // new reference needed at start-up belongs before that step.
  VideoScreenTest() {
    RegisterToolkitComponents();
    RegisterCatalogueComponents();
    RegisterVideoComponents();
    Object* root = rt.Create("Screen");
    name = root->AddChild("Name")->AddComponent<Label>();
    bar = root->AddChild("Bar")->AddComponent<Sprite>();
    Object* playerObject = root->AddChild("Player");
    player = playerObject->AddComponent<MediaPlayer>();
    player->target = playerObject->AddComponent<Image>();
    Object* row = root->AddChild("Row");
    grid = row->AddComponent<Grid>();
    // The order is shared by three places: the indices assigned to btn_qr, btn_dice, btn_6seg and
    // btn_30Seg below, the characters Layout() returns, and the tests that use buttons[2] and
    // buttons[3] for the six and thirty second buttons.
    for (const char* b : {"Qr", "Dice", "Six", "Thirty"}) buttons.push_back(row->AddChild(b));
    screen = root->AddComponent<VideoPlayerManager>();
    screen->ctrl_videoplayer = player;
    screen->namechallenge = name;
    screen->bar = bar;
    screen->gridButtons = grid;
    screen->btn_qr = buttons[0];
    screen->btn_dice = buttons[1];
    screen->btn_6seg = buttons[2];
    screen->btn_30Seg = buttons[3];
    screen->OnEventPlay.AddListener([this] { ++plays; });
    screen->OnEventPause.AddListener([this] { ++pauses; });
    rt.Step();
  }
  // Only the address varies between calls, so tests can compare the label with the constant name
  // and the record with the constant id. Tests that need another name, type or description change
  // the returned copy.
  QRCodeData Challenge(const std::string& url) {
    QRCodeData c;
    c.id = "QVSITU0007";
    c.name = "El vecino ruidoso";
    c.url = url;
    c.typecode = "situacion";
    c.timer = 60;
    return c;
  }
  // "R" in the row and shown, "-" out of the row and hidden.
  std::string Layout() const {
    // A button that is in the row but hidden, or shown but outside it, becomes "?". No expected
    // layout contains that character, so a change that moves a button without hiding it fails the
    // comparison. "R-R-" reads as QR and six in the row, dice and thirty taken out.
    std::string s;
    for (Object* b : buttons) {
      bool inRow = b->parent() == &grid->object();
      s += inRow && b->activeSelf() ? "R" : (!inRow && !b->activeSelf() ? "-" : "?");
    }
    return s;
  }
  TestRuntime rt;
  Label* name = nullptr;
  Sprite* bar = nullptr;
  MediaPlayer* player = nullptr;
  Grid* grid = nullptr;
  std::vector<Object*> buttons;
  VideoPlayerManager* screen = nullptr;
  int plays = 0, pauses = 0;
};

// The steps run on one screen, each starting from the layout the previous one left, so their order
// matters. "notimers", "" and "Timers" follow dame3 because they match no known kind and must
// leave its R-R- in place; put after "timers" they would have to show RRRR instead.
TEST_F(VideoScreenTest, LaysTheButtonsOutByTheKindOfGame) {
  struct Step {
    const char* kind;
    const char* layout;
  } steps[] = {
      {"notimer", "RR--"}, {"timers", "RRRR"},   {"dame3", "R-R-"}, {"empujon", "R--R"}, {"notimer", "RR--"},
      {"dame3", "R-R-"},   {"notimers", "R-R-"}, {"", "R-R-"},      {"Timers", "R-R-"},
  };
  for (auto& s : steps) {
    // The kind is stored even when it selects no layout: after "Timers" the field reads "Timers"
    // while the row is still the one from dame3. The match is case-sensitive.
    screen->SetVideoType(s.kind);
    EXPECT_EQ(screen->typevideocall, s.kind);
    EXPECT_EQ(Layout(), s.layout) << s.kind;
  }
  // The QR button keeps whatever it had in the dame3 and empujon layouts.
  screen->btn_qr->SetActive(false);
  screen->SetVideoType("empujon");
  EXPECT_FALSE(screen->btn_qr->activeSelf());
  // The row is laid out at once: two shown buttons sit on either side of the centre.
  screen->SetVideoType("notimer");
  EXPECT_LT(buttons[0]->transform.position.x, 0);
  EXPECT_GT(buttons[1]->transform.position.x, 0);
}

TEST_F(VideoScreenTest, TheProgressBarFollowsPlaybackUntilPausedAndResumes) {
  screen->SetCodeandPlay(Challenge("file://" + TestClip()));
  EXPECT_EQ(name->text, "El vecino ruidoso");
  // Waiting for a fifth of the bar proves that playback moves it. The "Seeking" log lines are
  // counted as well, because they show whether the routine behind the bar is running even when the
  // bar's value does not change.
  ASSERT_TRUE(rt.StepUntil([&] { return bar->fillAmount > 0.2f; }));
  EXPECT_GT(log.Count("Seeking"), 0);
  screen->PauseVideo();
  EXPECT_EQ(pauses, 1);
  // An unchanged bar alone could come from a routine that keeps writing the same value. The
  // unchanged line count over 30 steps shows that the routine itself rests while paused.
  float held = bar->fillAmount;
  int seeking = log.Count("Seeking");
  rt.Step(30);
  EXPECT_EQ(bar->fillAmount, held);
  EXPECT_EQ(log.Count("Seeking"), seeking);
  screen->ResumeVideo();
  EXPECT_EQ(plays, 1);
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::End; }));
  EXPECT_GT(log.Count("Seeking"), seeking);
  // Reaching the end must also finish the bar's routine; otherwise it would go on running against
  // a video that no longer moves.
  EXPECT_FALSE(rt.engine.Routines().IsRunning(screen->playvidebar));
}

TEST_F(VideoScreenTest, ToggleWhileLoadingResumes) {
  // With automatic play off, the later Playing state can only come from the toggle. A press during
  // NotReady takes the resume branch, and the wish to play has to survive until loading is done.
  player->m_bAutoPlay = false;
  player->Load("file://" + TestClip());
  ASSERT_EQ(player->GetCurrentState(), VideoState::NotReady);
  screen->ToogleVideoState();
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(pauses, 0);
  EXPECT_TRUE(log.Contains("IsWorking"));
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
  // The same call now finds the player in Playing and takes the other branch, so the pause count
  // goes up.
  screen->ToogleVideoState();
  EXPECT_EQ(pauses, 1);
  screen->StopVideo();
  EXPECT_EQ(player->GetCurrentState(), VideoState::Stopped);
}

TEST_F(VideoScreenTest, SkipsGoTenSecondsWithinTheVideoExactlyAndTheBarFollowsWhilePaused) {
  // The logged number is the target rounded down before it is limited to the video: 6.7 - 10 =
  // -3.3 logs "-4" while the seek goes to 0, and 20 + 10 logs "30" while the seek goes to 24. In
  // {2.0, {10, 10}} the second press must add to the pending target 12, not to the old picture at
  // 2, to arrive at 22.
  struct Case {
    double from;
    std::vector<int> skips;  // +10 / -10 presses, one after the other without waiting
    double to;
    const char* logged;  // the line of the first press
  } cases[] = {
      {11.6, {-10}, 1.6, "1"},     {6.7, {-10}, 0, "-4"},        {12.0, {10}, 22.0, "22"},
      {2.0, {10, 10}, 22.0, "12"}, {15.3, {-10, 10}, 15.3, "5"}, {20.0, {10}, 24.0, "30"},  // the end: last
  };
  player->m_bAutoPlay = false;
  player->Load("file://" + TestClip("twenty_four_seconds.mp4"));
  // Ready alone is not enough, as the bar and the upper limit of a skip both depend on the
  // duration, so the wait also asks for a duration above zero.
  ASSERT_TRUE(rt.StepUntil(
      [&] { return player->GetCurrentState() == VideoState::Ready && player->Player()->DurationSeconds() > 0; }));
  ASSERT_NEAR(player->Player()->DurationSeconds(), 24, 0.05);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from);
    player->Player()->SeekSeconds(c.from);
    // The serial tells a newly delivered frame from the one already showing. Without this wait the
    // first press could start from the previous case's position.
    const auto serial = player->Player()->Frame().serial;
    ASSERT_TRUE(rt.StepUntil([&] { return player->Player()->Frame().serial != serial; }));
    ASSERT_NEAR(player->GetCurrentSeekSeconds(), c.from, 0.01);
    // The log is emptied after the preparatory seek, so that its first line below belongs to the
    // first press of this case.
    log.Clear();
    // Only the sign of the entry is used; the ten seconds are built into Fwd10 and Rwd10. No step
    // runs between presses, which is what makes the second one meet an unfinished seek.
    for (int skip : c.skips) skip > 0 ? screen->Fwd10() : screen->Rwd10();
    EXPECT_EQ(log.Lines().front(), c.logged);
    // At once, before the player gets there: the bar is where the seek goes.
    EXPECT_NEAR(bar->fillAmount, c.to / 24, 0.001);
    const auto before = player->Player()->Frame().serial;
    ASSERT_TRUE(rt.StepUntil([&] { return player->Player()->Frame().serial != before; }));
    // With two presses the first new frame may still belong to the first of them, so a few more
    // steps pass before the position is read.
    rt.Step(5);
    // The end is the last picture, a frame before it or the end itself.
    EXPECT_NEAR(player->GetCurrentSeekSeconds(), c.to, c.to < 24 ? 0.01 : 0.11)
        << "the picture of that time, not a keyframe's";
  }
}

TEST_F(VideoScreenTest, TheAutomaticTimerRunsTheSixThenTheThirtySecondButtonEvents) {
  std::vector<std::string> ran;
  auto* six = buttons[2]->AddComponent<SimpleEvent>();
  auto* thirty = buttons[3]->AddComponent<SimpleEvent>();
  six->OnExec.AddListener([&] { ran.push_back("6"); });
  thirty->OnExec.AddListener([&] { ran.push_back("30"); });
  // The call with 30 runs neither button event. The call with 6 must run both within itself, six
  // before thirty, since no step separates it from the check.
  screen->SetAutomaticTimerAndPlay(30);
  EXPECT_TRUE(ran.empty());
  screen->SetAutomaticTimerAndPlay(6);
  EXPECT_EQ(ran, (std::vector<std::string>{"6", "30"}));
}

TEST_F(VideoScreenTest, DownloadAndPlayComesFromTheRuleBCacheTheSecondTime) {
  // The server is given the decoded path, while the address spells the inner slash as %2F. The
  // cache file keeps that spelling and the query: everything after the last real slash,
  // "challenges%2Fsilaba.mp4?v=1", is the file name.
  server.Set("/challenges/silaba.mp4", clip);
  std::string url = server.Url("/challenges%2Fsilaba.mp4?v=1");
  screen->SetVideoDownloadAndPlay(Challenge(url));
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::End; }));
  std::string path = (Cache() / "challenges%2Fsilaba.mp4?v=1").string();
  EXPECT_EQ(player->m_strFileName, "file://" + path);
  EXPECT_EQ(ReadFile(path), clip);
  EXPECT_EQ(name->text, "");  // the label is not touched
  // The leading blank must be trimmed before the cache name is formed. If it were kept, the lookup
  // would miss and the request count below would rise to 2.
  screen->SetVideoDownloadAndPlay(Challenge(" " + url));
  rt.Step();
  EXPECT_EQ(player->m_strFileName, "file://" + path);
  EXPECT_EQ(server.Requests(), 1);
  // A failed download loads nothing.
  server.Set("/challenges/gone.mp4", "", CountingServer::Mode::Fail404);
  screen->SetVideoDownloadAndPlay(Challenge(server.Url("/challenges%2Fgone.mp4?v=1")));
  ASSERT_TRUE(rt.StepUntil([&] { return log.Contains("404"); }));
  EXPECT_EQ(player->m_strFileName, "file://" + path);
  // The record is replaced as soon as the download is asked for, so after a failure codeQR already
  // names the new challenge while the player still holds the previous file.
  EXPECT_EQ(screen->codeQR.url, server.Url("/challenges%2Fgone.mp4?v=1"));
}

TEST_F(VideoScreenTest, InstructionButtonsPlayARecordOfTheirOwnAndKeepTheLayout) {
  // The dame3 layout is set first so that a change would show. The button passes "notimers", which
  // matches no layout, and that is how an instruction plays without rearranging the row.
  screen->SetVideoType("dame3");
  auto* btn = rt.Create("Instr")->AddComponent<VideoInstructionBtn>();
  btn->nameInstruction = "Cómo jugar";
  btn->urlInstruction = "file://" + TestClip();
  btn->type = "timers";  // replaced when the button first runs
  rt.Step();
  EXPECT_EQ(btn->type, "notimers");
  btn->PlayInstruction();
  EXPECT_EQ(screen->codeQR.id, "Cómo jugar");
  EXPECT_EQ(screen->codeQR.typecode, "instruction");
  EXPECT_EQ(screen->codeQR.timer, 0);
  EXPECT_EQ(name->text, "Cómo jugar");
  EXPECT_EQ(screen->typevideocall, "notimers");
  EXPECT_EQ(Layout(), "R-R-");
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
}

TEST_F(VideoScreenTest, AnInstructionVideoEndedOrStoppedGivesTheScreenBackToTheDrawnChallengeAndItsVideo) {
  // The shared scene has no description label, so this test adds one; it is needed to see that the
  // description returns together with the name.
  screen->descchallenge = rt.engine.Find("Screen")->AddChild("Description")->AddComponent<Label>();
  player->OnEnd.AddListener([this] { screen->Ended(); });  // as the scene binds it
  int readies = 0;
  player->OnReady.AddListener([&] { ++readies; });
  server.Set("/challenges/vecino.mp4", clip);
  QRCodeData challenge = Challenge(server.Url("/challenges%2Fvecino.mp4?v=1"));
  challenge.description = "Con mímica, el vecino que no deja dormir";
  // Two calls, because SetVideoDownloadAndPlay leaves the label alone. SetVideoURL shows the
  // challenge's texts, and the second call fetches the video into the cache.
  screen->SetVideoURL(challenge);
  screen->SetVideoDownloadAndPlay(challenge);
  ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::End; }));
  const std::string cached = player->m_strFileName;
  auto* btn = rt.Create("Instr")->AddComponent<VideoInstructionBtn>();
  btn->nameInstruction = "Cómo jugar";
  btn->urlInstruction = "file://" + TestClip();
  rt.Step();
  // Two passes over the same scene: first the instruction runs to its end, then it is stopped by
  // hand. The second pass also proves that the challenge is still remembered after having been
  // restored once.
  for (bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "ended");
    btn->PlayInstruction();
    EXPECT_EQ(name->text, "Cómo jugar");
    ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
    // A stop restores the record within the call, so nothing is awaited. A natural end arrives
    // through the player's OnEnd event, so the scene has to be stepped until the challenge's id is
    // back.
    if (stopped) {
      screen->StopVideo();
    } else {
      ASSERT_TRUE(rt.StepUntil([&] { return screen->codeQR.id == challenge.id; }));
    }
    EXPECT_EQ(name->text, "El vecino ruidoso");
    EXPECT_EQ(screen->descchallenge->text, challenge.description);
    EXPECT_EQ(screen->codeQR.url, challenge.url);
    // The player must reach Ready on the cached file without raising OnReady again, hence the
    // count is taken before the wait and compared after it. Playback then starts only with the
    // toggle below.
    const int before = readies;
    ASSERT_TRUE(rt.StepUntil([&] {
      return player->m_strFileName == cached && player->GetCurrentState() == VideoState::Ready;
    })) << player->StateName();
    EXPECT_EQ(readies, before) << "put back on its first picture, not played";
    screen->ToogleVideoState();
    ASSERT_TRUE(rt.StepUntil([&] { return player->GetCurrentState() == VideoState::Playing; }));
    EXPECT_EQ(player->m_strFileName, cached) << "the challenge's own video, from the cache";
  }
  EXPECT_EQ(screen->challengeDraws, 1) << "the same challenge, not a new one";
  EXPECT_EQ(server.Requests(), 1);
}

TEST_F(VideoScreenTest, TheInstructionPanelPlaysACachedVideoWithoutNetworkAndTogglesToPlay) {
  Object* panel = rt.Create("Instructions");
  Object* list = panel->AddChild("List");
  list->AddComponent<AlphaTween>();
  auto* tween = list->AddComponent<TweenPlayer>();
  auto* surface = panel->AddChild("Surface")->AddComponent<NewVideoManager>();
  auto* manager = panel->AddComponent<VideoInstructionManager>();
  manager->ctrl_videoplayer = surface;
  manager->tween = tween;
  // These locals hide the fixture's counters of the same names: the panel manager's events are
  // counted here, not the screen's.
  int plays = 0, pauses = 0;
  manager->OnEventPlay.AddListener([&] { ++plays; });
  manager->OnEventPause.AddListener([&] { ++pauses; });
  rt.Step();
  // Not started yet: the toggle resumes.
  manager->ToogleVideoState();
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(pauses, 0);

  fs::create_directories(Cache());
  // The clip is put in the cache under the name this panel looks for: decoded, last part only and
  // without the query, so "/clips%2Fintro.mp4?v=7" becomes "intro.mp4". The screen's own download
  // uses a different naming, with %2F and the query kept.
  fs::copy_file(TestClip(), Cache() / "intro.mp4");
  QRCodeData code = Challenge(server.Url("/clips%2Fintro.mp4?v=7"));
  code.name = "Cómo jugar";
  manager->SetVideoURL(code);
  EXPECT_FALSE(tween->Tweens().front()->forward());
  // The panel was given no label, yet the text appears on the screen's name label.
  EXPECT_EQ(name->text, "Cómo jugar");
  EXPECT_EQ(surface->typevideocall, "instruction");
  ASSERT_TRUE(rt.StepUntil([&] { return surface->videoplayer->IsPlaying(); }));
  // The query's value is masked in the log: v=7 is written as v=***.
  EXPECT_TRUE(log.Contains("aredownloading " + server.Url("/clips%2Fintro.mp4?v=***")));
  EXPECT_TRUE(log.Contains("load path we"));
  EXPECT_EQ(server.Requests(), 0);
  manager->ToogleVideoState();
  EXPECT_EQ(pauses, 1);
}

TEST_F(VideoScreenTest, TheInstructionPanelsOwnAddressIsAStoreNameLikeTheOthers) {
  server.Set("/clips/intro.mp4", clip);
  SetContentStoreAddress(server.Url(""));
  auto* surface = rt.Create("Surface")->AddComponent<NewVideoManager>();
  auto* manager = rt.Create("Instructions")->AddComponent<VideoInstructionManager>();
  manager->ctrl_videoplayer = surface;
  // A name without a host. It is joined to the content store address with a slash, which the
  // Source() check at the end spells out.
  manager->fixedVideoUrl = "clips%2Fintro.mp4?v=1";
  int errors = 0;
  surface->m_eventOnVideoError.AddListener([&] { ++errors; });
  rt.Step();
  manager->SetVideoURL2();
  // An error also ends the wait, so a wrongly built address fails on the error count instead of
  // running out the wait.
  ASSERT_TRUE(rt.StepUntil([&] { return surface->videoplayer->IsPlaying() || errors > 0; }));
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(surface->videoplayer->Source(), server.Url("/clips%2Fintro.mp4?v=1"));
}

// The base constructor has already registered the components and built the screen when this one
// runs. The store address is set before the catalogue is spawned, and Instance() is read only
// after a step has let the catalogue run.
class CatalogueScreenTest : public VideoScreenTest {
 protected:
  CatalogueScreenTest() {
    SetContentStoreAddress(server.Url(""));
    rt.Spawn(R"({"name": "Catalogue", "components": [{"type": "QRScannerManager",
                 "codesheets": "catalogue/challenges.json"}]})");
    rt.Step();
    catalogue = QRScannerManager::Instance();
  }
  QRScannerManager* catalogue = nullptr;
};

TEST_F(CatalogueScreenTest, GameSelectionDrawsOnlyFromItsBox) {
  ASSERT_NE(catalogue, nullptr);
  Object* o = rt.Create("Button");
  o->AddComponent<ClickArea>();
  auto* btn = o->AddComponent<GameSelectionBtn>();
  btn->videoType = "empujon";
  rt.Step();
  player->m_bAutoPlay = false;  // the drawn videos need not play here
  // A set drops repeated draws. If 200 draws were spread evenly over 49 ids, about 48 different
  // ones would be expected, so asking for more than 20 leaves wide room for chance.
  std::set<std::string> ids;
  for (int i = 0; i < 200; ++i) {
    btn->SelectRandomQRAndPlay("QV24451MR3");
    ids.insert(screen->codeQR.id);
  }
  EXPECT_GT(ids.size(), 20u);
  for (auto& id : ids) {
    ASSERT_EQ(id.substr(0, 8), "QVSITU00");
    // The prefix is eight characters long, so "QVSITU0007" leaves "07", read as 7. The range 1 to
    // 49 is what marks an id as belonging to the chosen box.
    int n = std::stoi(id.substr(8));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 49);
  }
  EXPECT_EQ(screen->typevideocall, "empujon");
  EXPECT_EQ(Layout(), "R--R");
  EXPECT_EQ(player->m_strFileName, screen->codeQR.url);

  QRCodeData before = screen->codeQR;
  btn->videoType = "timers";
  // A box code the catalogue does not know draws nothing and leaves the record as it was, but the
  // button's layout is applied all the same.
  btn->SelectRandomQRAndPlay("QV99999MR3");
  EXPECT_EQ(screen->codeQR, before);
  EXPECT_EQ(Layout(), "RRRR");
}

TEST_F(CatalogueScreenTest, AGameButtonComesBackPressable) {
  Object* o = rt.Create("Button");
  auto* area = o->AddComponent<ClickArea>();
  auto* background = o->AddComponent<Sprite>();
  auto* tween = o->AddComponent<ColorTween>();
  tween->from = Color{0.3f, 0.3f, 0.3f, 1};
  tween->to = Color{1, 1, 1, 1};
  auto* btn = o->AddComponent<GameSelectionBtn>();
  btn->t_background = background;
  rt.Step();
  EXPECT_EQ(btn->t_collider, area);
  // SetInitial switches the click area off and puts the background at the tween's starting colour.
  // Activating the object again must undo the first part, or the button would stay dead after its
  // first use.
  btn->SetInitial();
  EXPECT_FALSE(area->enabled());
  EXPECT_EQ(background->color, tween->from);
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_TRUE(area->enabled());
}

TEST_F(CatalogueScreenTest, TheTransitionPlaysTheLoaderOfTheTypeAndHandsTheChallengeOver) {
  Object* t = rt.Create("Transition");
  std::vector<TweenPlayer*> groups;
  std::vector<Object*> loaders;
  // The position in this list is the number LoaderIndex returns, so the order silaba, categoria,
  // situacion, unatras must be kept.
  for (const char* n : {"Silaba", "Categoria", "Situacion", "Unatras"}) {
    Object* l = t->AddChild(n);
    auto* alpha = l->AddComponent<AlphaTween>();
    alpha->duration = 0.5f;
    groups.push_back(l->AddComponent<TweenPlayer>());
    loaders.push_back(l);
  }
  auto* transition = t->AddComponent<VideoTransitionManager>();
  transition->loaderType.assign(loaders.begin(), loaders.end());
  rt.Step();
  int finished = 0;
  groups[1]->OnFinished.AddListener([&] { ++finished; });

  QRCodeData code = Challenge("x");
  // Blanks and the capital letter are ignored when the loader is chosen, but the record is handed
  // to the screen as it came, which the comparison with code below relies on.
  code.typecode = " Categoria ";
  catalogue->OnQRFound.Invoke(code);
  EXPECT_FALSE(loaders[0]->activeSelf());
  EXPECT_TRUE(loaders[1]->activeSelf());
  EXPECT_FALSE(loaders[2]->activeSelf());
  EXPECT_EQ(screen->codeQR, code);
  EXPECT_EQ(name->text, code.name);
  EXPECT_TRUE(log.Contains("Setting Code"));
  ASSERT_EQ(rt.audio.calls.size(), 2u);
  // The loader's tween lasts 0.5 seconds, so 0.6 carries it past its end exactly once.
  rt.Advance(0.6);
  EXPECT_EQ(finished, 1);

  // An unknown type: every loader hidden, only the selection music, the name still handed over.
  rt.audio.calls.clear();
  code.typecode = "desconocido";
  code.name = "Otro reto";
  transition->SetCode(code);
  for (Object* l : loaders) EXPECT_FALSE(l->activeSelf());
  EXPECT_EQ(name->text, "Otro reto");
  EXPECT_EQ(rt.audio.calls.size(), 1u);

  // Switched off, the transition no longer hears the catalogue.
  t->SetActive(false);
  code.name = "Tercero";
  catalogue->OnQRFound.Invoke(code);
  EXPECT_EQ(name->text, "Otro reto");
}

TEST_F(VideoScreenTest, TypeCodesSelectTheirLoader) {
  EXPECT_EQ(VideoTransitionManager::LoaderIndex("silaba"), 0);
  EXPECT_EQ(VideoTransitionManager::LoaderIndex(" Categoria "), 1);
  EXPECT_EQ(VideoTransitionManager::LoaderIndex("SITUACION"), 2);
  EXPECT_EQ(VideoTransitionManager::LoaderIndex("\tunatras\n"), 3);
  // Instruction records carry this type code, so it has to yield no loader, just like an empty
  // code.
  EXPECT_EQ(VideoTransitionManager::LoaderIndex("instruction"), -1);
  EXPECT_EQ(VideoTransitionManager::LoaderIndex(""), -1);
}

TEST_F(VideoScreenTest, SharingPutsTheProductPageOutAndShowsAToast) {
  RecordingMobileServices kit;
  // The scope is declared after the kit and therefore ends first, so the manager is never pointed
  // at a kit that has already been destroyed.
  ServiceScope<IMobileServices> kitScope(&kit);
  Object* m = rt.Create("MobileServices");
  auto* toast = m->AddChild("Toast")->AddComponent<Label>();
  m->AddComponent<MobileServicesManager>()->toast = toast;
  rt.Step();
  EXPECT_EQ(kit.initializations, 1);
  EXPECT_EQ(kit.installationTimeQueries, 1);
  // Shared twice, to show that a second press sends the same address again and does not depend on
  // the toast having gone.
  screen->SharePage();
  screen->SharePage();
  ASSERT_EQ(kit.shares.size(), 2u);
  EXPECT_EQ(kit.shares[0], kit.shares[1]);
  EXPECT_EQ(kit.shares[0].first, ProductPageAddress());
  EXPECT_EQ(kit.shares[0].second, "");
  EXPECT_TRUE(toast->object().activeSelf());
  EXPECT_EQ(toast->text, "Enlace copiado");
  // After 2.2 seconds the toast must have hidden itself. The kit's own notice stays unused as long
  // as a label is assigned.
  rt.Advance(2.2);
  EXPECT_FALSE(toast->object().activeSelf());
  EXPECT_TRUE(kit.notices.empty());
  // Without a label of its own the kit shows the notice.
  MobileServicesManager::Instance()->toast = nullptr;
  screen->SharePage();
  EXPECT_EQ(kit.notices, std::vector<std::string>{"Enlace copiado"});
  // A second manager (the scene loaded again) refuses and starts nothing.
  rt.Create("Again")->AddComponent<MobileServicesManager>();
  rt.Step();
  EXPECT_EQ(kit.initializations, 1);
}
}  // namespace
