/*
 * Drives the instruction panel's video through ctrl_videoplayer, which may be unset; the calls to
 * it are then skipped. A video comes in as a record, as a plain address that is made into a
 * record, or from the fixed address. The play and pause hooks are raised by ResumeVideo and
 * PauseVideo, which ToogleVideoState chooses between.
 */
#include "video/video_instruction_manager.h"

#include "engine/log.h"
#include "platform/http/url_mask.h"
#include "services/mobile_services_manager.h"
#include "toolkit/label.h"
#include "toolkit/tween_player.h"
#include "video/new_video_manager.h"
#include "video/qr_code_data_field.h"
#include "video/video_cache.h"
#include "video/video_player_manager.h"

// The title goes to the challenge screen's name label, if that screen exists, because this panel
// has no label of its own.
void VideoInstructionManager::SetVideoURL(const QRCodeData& code) {
  if (tween) tween->PlayReverse();
  Log::Info("aredownloading " + MaskUrlQuery(code.url));
  if (ctrl_videoplayer) ctrl_videoplayer->DownloadStream(code.url);
  if (auto* screen = VideoPlayerManager::Instance(); screen && screen->namechallenge)
    screen->namechallenge->SetText(code.name);
}

// The text as given becomes id and name, so it is also what the title shows; only the url is
// trimmed and resolved.
void VideoInstructionManager::SetVideoAddress(const std::string& url) {
  QRCodeData code;
  code.id = code.name = url;
  code.url = ResolveVideoUrl(TrimUrl(url));
  code.typecode = "instruction";
  SetVideoURL(code);
}

// Loads directly instead of going through DownloadStream, and leaves the tween and the title as
// they are.
void VideoInstructionManager::SetVideoURL2() {
  // A store-relative name, like every other video address of the scenes.
  if (ctrl_videoplayer) ctrl_videoplayer->Load(ResolveVideoUrl(TrimUrl(fixedVideoUrl)));
}

void VideoInstructionManager::StopVideo() {
  if (!ctrl_videoplayer) return;
  ctrl_videoplayer->Stop();
  ctrl_videoplayer->UnLoad();
}

// Asks the player for its state and keeps no flag of its own. A missing player counts as not
// playing, so OnEventPlay is raised.
void VideoInstructionManager::ToogleVideoState() {
  Log::Info("IsWorking");
  if (ctrl_videoplayer && ctrl_videoplayer->videoplayer && ctrl_videoplayer->videoplayer->IsPlaying())
    PauseVideo();
  else
    ResumeVideo();
}

// The hook is raised even without a player, so whatever is bound to it still follows the button.
void VideoInstructionManager::PauseVideo() {
  if (ctrl_videoplayer) ctrl_videoplayer->Pause();
  OnEventPause.Raise();
}

void VideoInstructionManager::ResumeVideo() {
  if (ctrl_videoplayer) ctrl_videoplayer->Play();
  OnEventPlay.Raise();
}

// Unlike ResumeVideo, this starts playback without raising OnEventPlay.
void VideoInstructionManager::PlayVideo() {
  if (ctrl_videoplayer) ctrl_videoplayer->Play();
}

void VideoInstructionManager::SharePage() {
  if (auto* services = MobileServicesManager::Instance()) services->SharingVideo();
}

void VideoInstructionManager::Describe(TypeBuilder<VideoInstructionManager>& t) {
  t.Field("ctrl_videoplayer", &VideoInstructionManager::ctrl_videoplayer)
      .Field("tween", &VideoInstructionManager::tween)
      .Field("fixedVideoUrl", &VideoInstructionManager::fixedVideoUrl)
      .Hook("OnEventPlay", &VideoInstructionManager::OnEventPlay)
      .Hook("OnEventPause", &VideoInstructionManager::OnEventPause)
      .Op("SetVideoURL", &VideoInstructionManager::SetVideoURL)
      .Op("SetVideoAddress", &VideoInstructionManager::SetVideoAddress)
      .Op("SetVideoURL2", &VideoInstructionManager::SetVideoURL2)
      .Op("StopVideo", &VideoInstructionManager::StopVideo)
      .Op("ToogleVideoState", &VideoInstructionManager::ToogleVideoState)
      .Op("PauseVideo", &VideoInstructionManager::PauseVideo)
      .Op("ResumeVideo", &VideoInstructionManager::ResumeVideo)
      .Op("PlayVideo", &VideoInstructionManager::PlayVideo)
      .Op("SharePage", &VideoInstructionManager::SharePage);
}
