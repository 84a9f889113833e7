/*
 * Passes codes from the catalogue's OnQRFound to the video screen, with a loader animation and
 * sounds on the way. SetCode ends in VideoPlayerManager::SetVideoURL, which records the code and
 * fills the labels without starting playback. The subscription in found_ lasts only while the
 * component is enabled.
 */
#include "video/video_transition_manager.h"

#include "catalogue/qr_scanner_manager.h"
#include "engine/object.h"
#include "engine/service.h"
#include "platform/audio/audio.h"
#include "toolkit/tween_player.h"
#include "video/video_player_manager.h"

int VideoTransitionManager::LoaderIndex(const std::string& typecode) {
  std::string t = NormalizedTypecode(typecode);
  if (t == "silaba") return 0;
  if (t == "categoria") return 1;
  if (t == "situacion") return 2;
  if (t == "unatras") return 3;
  return -1;
}

void VideoTransitionManager::OnEnabled() {
  // With no catalogue at this moment nothing is subscribed, and the next try comes when the
  // component is enabled again.
  if (auto* catalogue = QRScannerManager::Instance())
    found_ = catalogue->OnQRFound.Subscribe([this](const QRCodeData& code) { SetCode(code); });
}

// The callback captures this, so it must not outlast the enabled period.
void VideoTransitionManager::OnDisabled() { found_.Reset(); }

void VideoTransitionManager::SetCode(const QRCodeData& code) {
  for (Object* loader : loaderType)
    if (loader) loader->SetActive(false);
  PlaySoundEffect();
  int index = LoaderIndex(code.typecode);
  // A shorter loader list simply has no animation for the missing types.
  if (index >= 0 && index < static_cast<int>(loaderType.size()) && loaderType[index]) {
    Object* loader = loaderType[index];
    // Playing a loader's group shows that loader: its tweens only run while it is switched on.
    loader->SetActive(true);
    if (auto* group = loader->GetComponent<TweenPlayer>()) group->PlayForward();
    Service<IAudio>::Get().PlaySound("pong");
  }
  // Reached with or without a matching loader, so an unknown type still gets to the screen.
  if (auto* screen = VideoPlayerManager::Instance()) screen->SetVideoURL(code);
}

// The code is taken by value because the coroutine outlives the caller's argument during the wait.
Routine VideoTransitionManager::LoadVideo(QRCodeData code) {
  co_await WaitGameTime{0.5};
  if (auto* screen = VideoPlayerManager::Instance()) screen->SetVideoURL(code);
}

void VideoTransitionManager::PlaySoundEffect() { Service<IAudio>::Get().PlayMusic("selected"); }

void VideoTransitionManager::StopMusic() { Service<IAudio>::Get().StopMusic(); }

void VideoTransitionManager::Describe(TypeBuilder<VideoTransitionManager>& t) {
  t.Needs<IAudio>();
  t.Field("loaderType", &VideoTransitionManager::loaderType)
      .Op("SetCode", &VideoTransitionManager::SetCode)
      .Op("PlaySoundEffect", &VideoTransitionManager::PlaySoundEffect)
      .Op("StopMusic", &VideoTransitionManager::StopMusic);
}
