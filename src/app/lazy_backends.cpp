#include "app/lazy_backends.h"

#include "app/renderer.h"
#include "engine/log.h"
#include "platform/ar/opencv/orb_image_tracking.h"
#include "platform/camera/ffmpeg/ffmpeg_camera.h"

namespace {
constexpr double kNoticeSeconds = 8;

// A player for when there is no video backend: whatever it is asked to play ends in an error.
class UnavailableVideoPlayer : public IVideoPlayer {
 public:
  explicit UnavailableVideoPlayer(std::string message) : message_(std::move(message)) {}
  void SetSource(const std::string& address) override {
    source_ = address;
    state_ = VideoState::NotReady;
  }
  const std::string& Source() const override { return source_; }
  void Prepare() override { Fail(); }
  void Play() override { Fail(); }
  void Pause() override {}
  void Stop() override { state_ = VideoState::Stopped; }
  void SetLooping(bool loop) override { looping_ = loop; }
  bool Looping() const override { return looping_; }
  void SeekSeconds(double) override {}
  void SeekPercent(double) override {}
  double PositionSeconds() const override { return 0; }
  double DurationSeconds() const override { return 0; }
  double PlayedFraction() const override { return 0; }
  double PercentPosition() const override { return 0; }
  VideoState State() const override { return state_; }
  const VideoFrame& Frame() const override { return frame_; }

 private:
  void Fail() {
    if (source_.empty()) return;
    state_ = VideoState::Error;
    if (onError) onError("Video error: " + message_);
  }
  std::string message_;
  std::string source_;
  VideoState state_ = VideoState::NotReady;
  bool looping_ = false;
  VideoFrame frame_;
};
}  // namespace

template <class I>
I* ModuleBackend<I>::Get() {
  if (!tried_) {
    tried_ = true;
    void* entry = module_.Entry(entry_, &error_);
    if (entry) backend_.reset(make_(entry, &error_));
    if (!backend_) {
      Log::Error(module_.File() + ": " + error_);
      ShowToast(unavailable_, kNoticeSeconds);
    }
  }
  return backend_.get();
}

LazyVideoPlayers::LazyVideoPlayers(BackendModule& module, MpvOptions options)
    : options_(std::move(options)),
      backend_(
          module, "QbCreateVideoPlayers",
          [this](void* entry, std::string*) { return reinterpret_cast<decltype(&QbCreateVideoPlayers)>(entry)(&options_); },
          "Los vídeos no se pueden reproducir: falta una parte de Quimbaro (" + module.File() + "). Vuelve a instalarlo.") {}

std::unique_ptr<IVideoPlayer> LazyVideoPlayers::Create() {
  if (IVideoPlayers* real = backend_.Get()) return real->Create();
  return std::make_unique<UnavailableVideoPlayer>(backend_.Error());
}

LazyCameraService::LazyCameraService(BackendModule& module, CameraSource source)
    : source_(std::move(source)),
      backend_(module, "QbCreateCameraService",
               [this](void* entry, std::string* error) {
                 return reinterpret_cast<decltype(&QbCreateCameraService)>(entry)(&source_, error);
               },
               "La cámara no se puede usar: falta una parte de Quimbaro (" + module.File() + "). Vuelve a instalarlo.") {}

bool LazyCameraService::Open(std::string* error) {
  if (backend_.Get()) return true;
  if (error) *error = backend_.Error();
  return false;
}

std::shared_ptr<ICameraCapture> LazyCameraService::OpenDefault(int requestedWidth, int requestedHeight) {
  ICameraService* real = backend_.Get();
  return real ? real->OpenDefault(requestedWidth, requestedHeight) : nullptr;
}

bool LazyCameraService::ShowFile(const std::string& path, std::string* error) {
  if (ICameraService* real = backend_.Get()) return real->ShowFile(path, error);
  if (error) *error = backend_.Error();
  return false;
}

LazyImageTracking::LazyImageTracking(BackendModule& module)
    : backend_(module, "QbCreateImageTracking",
               [](void* entry, std::string*) { return reinterpret_cast<decltype(&QbCreateImageTracking)>(entry)(); },
               "El escáner de imágenes no se puede usar: falta una parte de Quimbaro (" + module.File() +
                   "). Vuelve a instalarlo.") {}

std::unique_ptr<IImageTracker> LazyImageTracking::MakeTracker(const ReferenceImageLibrary& library, std::string* error) {
  if (IImageTracking* real = backend_.Get()) return real->MakeTracker(library, error);
  if (error) *error = backend_.Error();
  return nullptr;
}
