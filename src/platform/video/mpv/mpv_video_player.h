#pragma once
// libmpv backend of IVideoPlayer: software rendering into RGBA frames on the main loop, sound through
// mpv's own audio output. mpv decodes on its own threads and only wakes the main loop.
#include <memory>
#include <string>

#include "platform/video/video_player.h"

struct MpvOptions {
  std::string audioOutput;  // mpv's "ao"; empty keeps mpv's choice, "null" is silent
  double speed = 1.0;       // tests play clips fast
  int maxWidth = 1280;      // larger videos are rendered scaled down to fit
  int maxHeight = 720;
  int networkTimeoutSeconds = 30;  // a stalled stream ends in an error after this
  // https streams are verified like every download: certificate authorities from this file, or the
  // system's bundle when empty. A certificate that fails is an error, never a reason to play anyway.
  std::string caFile{};
};

class MpvVideoPlayer : public IVideoPlayer {
 public:
  explicit MpvVideoPlayer(MpvOptions options = {});
  ~MpvVideoPlayer() override;
  MpvVideoPlayer(const MpvVideoPlayer&) = delete;
  MpvVideoPlayer& operator=(const MpvVideoPlayer&) = delete;

  // False when mpv could not be set up (it is, at the latest, on the first Prepare or Play); such a
  // player reports an error on every Play.
  bool Ok() const;

  void SetSource(const std::string& address) override;
  const std::string& Source() const override;
  void Prepare() override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  void SetLooping(bool loop) override;
  bool Looping() const override;
  void SeekSeconds(double seconds) override;
  void SeekPercent(double percent) override;
  double PositionSeconds() const override;
  double DurationSeconds() const override;
  double PlayedFraction() const override;
  double PercentPosition() const override;
  VideoState State() const override;
  const VideoFrame& Frame() const override;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

class MpvVideoPlayers : public IVideoPlayers {
 public:
  explicit MpvVideoPlayers(MpvOptions options = {}) : options_(std::move(options)) {}
  std::unique_ptr<IVideoPlayer> Create() override { return std::make_unique<MpvVideoPlayer>(options_); }

 private:
  MpvOptions options_;
};

// The entry point of the module the app opens (qb_backend MODULE); the caller owns the players.
extern "C" IVideoPlayers* QbCreateVideoPlayers(const MpvOptions* options);
