#pragma once
// The media-player component of the challenge video screen: plays one address into an Image widget,
// reports its state, seeks, and can download a URL into the cache (by its last path segment) and
// load the stored copy. With m_bAutoPlay a loaded video starts by itself. While a download runs its
// progress shows on statusLabel; a download that fails is an error (OnVideoError, state ERROR, the
// reason in ErrorText) that Retry asks again.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"
#include "platform/video/video_player.h"

class Image;
class Label;

class MediaPlayer : public Component {
 public:
  std::string m_strFileName;  // the address loaded last
  Ref<Image> target;          // where the frames go
  Ref<Label> statusLabel;     // "Descargando… 40 %" while a download runs, then a notice or nothing
  bool m_bAutoPlay = true;
  bool m_bLoop = false;
  Hook<> OnReady;
  Hook<> OnEnd;
  Hook<> OnVideoError;

  MediaPlayer();
  ~MediaPlayer() override;

  void Load(const std::string& address);  // m_strFileName := address, then loads it
  void Play();
  void Pause();
  void Stop();
  void UnLoad();  // stops and closes the file; the address stays
  // Positions are percent of the duration; values outside 0..100 go to the start or the end.
  void SeekTo(int position);
  // From where the video is (or where the last seek goes), by `seconds`, within the video; exact,
  // paused too.
  void SeekBy(double seconds);
  double GetCurrentSeekSeconds() const;
  void SetSeekBarValue(float fraction);  // seek to a played fraction, 0 to 1
  float GetSeekBarValue() const;         // played fraction, 0 to 1
  int GetCurrentSeekPercent() const;
  VideoState GetCurrentState() const;
  std::string StateName() const;
  // The state and where the video comes from, in the words a player reads ("reproduciéndose",
  // "desde la copia guardada en este equipo").
  std::string StateText() const;
  std::string SourceText() const;
  // Rule B of the cache: loads the stored copy of url, downloading and storing it first when missing.
  void DownloadAndLoad(const std::string& url);
  // The same, but the video stops on its first picture and no OnReady is raised: put back on screen
  // for a later Play.
  void DownloadAndCue(const std::string& url);
  // The last load or download-and-load again, after an error.
  void Retry();
  // Why the last video could not be loaded, in Spanish; empty while there is no error.
  std::string ErrorText() const { return errorText_; }

  IVideoPlayer* Player() const { return player_.get(); }

  static void Describe(TypeBuilder<MediaPlayer>& t);

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  void StartDownload(const std::string& url, bool cue);
  Routine DownloadAndLoadRoutine(std::string url);
  void ShowFrame();
  void LoadAddress(const std::string& address);
  void ShowStatus(const std::string& text);
  void Fail(const std::string& text);
  std::unique_ptr<IVideoPlayer> player_;
  std::uint64_t shownSerial_ = 0;
  RoutineHandle download_ = 0;
  std::string lastDownload_;  // the url of the last download-and-load; empty after a plain load
  bool cue_ = false;          // the load under way stops on its first picture, quietly
  std::string errorText_;
};
