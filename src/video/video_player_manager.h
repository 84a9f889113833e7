#pragma once
// The challenge video screen: shows the current challenge's name, plays its video through the media
// player, keeps the progress bar filled while it plays, and lays out the QR, die and timer buttons
// for the kind of game (typevideocall).
#include <string>

#include "catalogue/qr_code_data.h"
#include "engine/hook.h"
#include "engine/registry.h"
#include "engine/singleton.h"

class MediaPlayer;
class Label;
class Sprite;
class Grid;

class VideoPlayerManager : public Singleton<VideoPlayerManager> {
 public:
  Ref<MediaPlayer> ctrl_videoplayer;
  Ref<Label> namechallenge;
  Ref<Label> typechallenge;
  Ref<Label> descchallenge;
  Ref<Sprite> bar;
  Hook<> OnEventPlay;
  Hook<> OnEventPause;
  std::string typevideocall;  // "timers", "notimer", "dame3", "empujon", or anything else
  QRCodeData codeQR;
  // The last challenge shown (instruction videos aside): the countdown starts from its limit.
  QRCodeData lastChallenge;
  // Challenges drawn so far (a box scanned or typed, a game button): instruction videos and the
  // same challenge's video played again are no new draw.
  int challengeDraws = 0;
  Ref<Object> btn_qr;
  Ref<Object> btn_dice;
  Ref<Object> btn_6seg;
  Ref<Object> btn_30Seg;
  Ref<Grid> gridButtons;
  RoutineHandle playvidebar = 0;
  std::string fixedVideoUrl;  // the address SetVideoURL2 plays
  // Shown over the video when it cannot be loaded ("No se pudo cargar el vídeo", the reason and
  // "Reintentar"); the timer and die buttons stay usable beside it.
  Ref<Object> errorPanel;
  Ref<Label> errorDetail;

  void SetVideoURL(const QRCodeData& code);
  void SetCodeandPlay(const QRCodeData& code);
  void PlayVideoFinal();
  void SetVideoDownloadAndPlay(const QRCodeData& code);
  void SetVideoInstructionURL(const QRCodeData& code);
  void SetVideoURL2();

  void PlayVideo();
  void PauseVideo();
  void ResumeVideo();
  void ToogleVideoState();
  void StopVideo();
  void Fwd10();
  void Rwd10();
  void Ended();
  void VideoLoaded() {}
  void VideoError() {}
  float GetLoadingPercent(float percent) { return percent; }
  void SharePage();
  void ShowVideoError();
  void RetryVideo();

  // When an instruction video is on screen and a challenge was drawn: the challenge again (name,
  // box, description, its video on its first picture, ready to play). Run when the instruction ends
  // or is stopped, and bound to the buttons that leave it for the timer, the die or the scanner.
  void ShowDrawnChallenge();

  void SetVideoType(const std::string& val);
  void SetVideoMenuPlayer();
  void SetAllTimer(bool val);
  void SetAutomaticTimerAndPlay(int timer);

  // True once for each challenge drawn, false before any: its countdown reward is paid once,
  // however many countdowns reach 0 on it.
  bool ClaimChallengeReward();

  static void Describe(TypeBuilder<VideoPlayerManager>& t);

 private:
  // Name, kind of box and description of the challenge on screen.
  void ShowChallenge(const QRCodeData& code);
  void HideVideoError();
  void SetCurrent(const QRCodeData& code);
  int rewardClaimedFor_ = 0;  // the draw whose reward was paid
  Routine BarVideo();
  void RestartBar();
  void Skip(int seconds);
  void StopBar();
  void PlaceButton(Object* button, bool inRow);
  void Relayout();
};
