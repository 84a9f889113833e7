#pragma once
// The instruction video panel: fetches an instruction video through the cache onto its own surface
// and offers play, pause, resume, stop and share.
#include <string>

#include "catalogue/qr_code_data.h"
#include "engine/hook.h"
#include "engine/registry.h"
#include "engine/singleton.h"

class NewVideoManager;
class TweenPlayer;

class VideoInstructionManager : public Singleton<VideoInstructionManager> {
 public:
  Ref<NewVideoManager> ctrl_videoplayer;
  Hook<> OnEventPlay;
  Hook<> OnEventPause;
  Ref<TweenPlayer> tween;
  std::string fixedVideoUrl;  // the address SetVideoURL2 plays

  void SetVideoURL(const QRCodeData& code);
  // The same for a bare address (buttons and the driver), named as the address itself.
  void SetVideoAddress(const std::string& url);
  void SetVideoURL2();
  void StopVideo();
  void ToogleVideoState();
  void PauseVideo();
  void ResumeVideo();
  void PlayVideo();
  void SharePage();
  void VideoLoaded() {}
  void VideoError() {}
  float GetLoadingPercent(float percent) { return percent; }

  static void Describe(TypeBuilder<VideoInstructionManager>& t);
};
