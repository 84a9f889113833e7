#pragma once
// One on-screen video surface: a player whose frames go to an Image, hooks for its end, errors and
// the first frame of instruction videos, and the fetch routines that keep every video in the cache
// once downloaded.
#include <memory>
#include <string>

#include "engine/callback.h"
#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"
#include "platform/video/video_player.h"

class Image;
class Label;

using NewVideoPlayerEvent = Callback<>;

class NewVideoManager : public Component {
 public:
  std::string m_strFileName;
  std::unique_ptr<IVideoPlayer> videoplayer;  // made when the component is created
  Ref<Image> textureTarget;
  Ref<Label> statusLabel;  // a fetch's progress ("Descargando… 40 %") and what went wrong
  bool m_bLoop = false;
  bool m_bAutoPlay = false;
  Hook<> m_eventOnEnd;
  Hook<> m_eventOnVideoError;
  Hook<> m_eventOnVideoFirstFrameReady;
  NewVideoPlayerEvent OnVideoFirstFrameReady;
  std::string typevideocall;

  NewVideoManager();
  ~NewVideoManager() override;

  void Load(const std::string& url);
  void Play(const std::string& url) { Load(url); }
  void SetLoad(const std::string& url);
  void Play();
  void Pause();
  void Stop();
  void UnLoad();
  void PlayGame() {}
  void SetTarget();
  void OnFrameReady(IVideoPlayer* source, std::int64_t frameIndex);
  void OnFirstFrameReady(IVideoPlayer* source, std::int64_t frameIndex);
  void OnErrorEvent(IVideoPlayer* source, const std::string& e);
  void OnEndReached(IVideoPlayer* source);
  void EventHandler(IVideoPlayer*) {}

  // Fetching (each starts a routine of this component).
  void DownloadStream(const std::string& strURL);
  void DownloadStreamGame(const std::string& strURL);
  void DownloadStreamingVideoAndLoad2(const std::string& strURL);
  void DownloadOnlyStreamingVideo(const std::string& strURL);
  void DownloadStreamingVideoAndLoad(const std::string& strURL);
  void CopyStreamingAssetVideoAndLoad(const std::string& strURL);

  static void Describe(TypeBuilder<NewVideoManager>& t);

 protected:
  void OnCreated() override;
  void OnFirstRun() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  Routine CachedFetch(std::string strURL, bool play);
  Routine AlwaysDownload(std::string strURL);
  Routine CopyPackaged(std::string strURL);
  void ShowTexture();
  void ShowStatus(const std::string& text);
  bool textureBound_ = false;
  std::uint64_t shownSerial_ = 0;
};
