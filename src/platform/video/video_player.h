#pragma once
// Video playback of one address ("file://..." or a remote URL) into RGBA frames, with sound through the
// backend's own output. Every notification and every state change is delivered on the main loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One decoded picture; pixels are width*height RGBA bytes, alpha 255.
struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint64_t serial = 0;  // grows with every new picture, so a widget knows when to upload
};

enum class VideoState { NotReady, Ready, Playing, Paused, Stopped, End, Error };

class IVideoPlayer {
 public:
  virtual ~IVideoPlayer() = default;

  // Notifications; set them before playing. frameIndex counts decoded frames from 0 since the last load.
  std::function<void(std::int64_t frameIndex)> onFrameReady;
  std::function<void()> onEndReached;  // end of the file, or each loop point when looping
  std::function<void(const std::string& message)> onError;
  std::function<void()> onPrepared;  // the file is open and its first picture can be shown

  // Sets the address to play; stops what plays now. Nothing is opened until Prepare or Play.
  virtual void SetSource(const std::string& address) = 0;
  virtual const std::string& Source() const = 0;
  // Opens the source paused on its first picture.
  virtual void Prepare() = 0;
  // Plays the source from where it is, opening it (again, after a stop or the end) when needed.
  virtual void Play() = 0;
  virtual void Pause() = 0;
  // Closes the file; the source stays, so a later Play starts it again from the beginning.
  virtual void Stop() = 0;
  virtual void SetLooping(bool loop) = 0;
  virtual bool Looping() const = 0;

  virtual void SeekSeconds(double seconds) = 0;
  // Out-of-range values are clamped by the backend (below 0 is the start, above 100 the end).
  virtual void SeekPercent(double percent) = 0;
  virtual double PositionSeconds() const = 0;
  virtual double DurationSeconds() const = 0;  // 0 while unknown
  virtual double PlayedFraction() const = 0;   // 0 to 1
  virtual double PercentPosition() const = 0;  // 0 to 100
  virtual VideoState State() const = 0;
  virtual bool IsPlaying() const { return State() == VideoState::Playing; }
  virtual const VideoFrame& Frame() const = 0;
};

// Makes players; the app provides the libmpv one, configured for the device.
class IVideoPlayers {
 public:
  static constexpr const char* kServiceName = "IVideoPlayers";
  virtual ~IVideoPlayers() = default;
  virtual std::unique_ptr<IVideoPlayer> Create() = 0;
};
