#include "app/lazy_backends.h"

#include "app/renderer.h"
#include "engine/log.h"
#include "engine/translation.h"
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
  // Fails like Play, so a caller that prepares first and waits for the result hears of the error
  // too.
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
    // With no source there is nothing to report, and the state stays as it was.
    if (source_.empty()) return;
    // Set before the callback, so a handler that asks for State() already sees the error.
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
    // Set before the attempt, so there is only one: a failure is final for this object, and the
    // log line and toast appear once. Later calls return the same null, with the reason kept in
    // error_.
    tried_ = true;
    void* entry = module_.Entry(entry_, &error_);
    // The callback returns a raw pointer and backend_ takes ownership of it.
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
          [this](void* entry, std::string*) {
            // The cast takes the signature from the declaration in the header, and nothing checks
            // it at run time, so the module must export exactly that function. The lambda keeps
            // this and passes the address of options_, so the object must not move once built.
            return reinterpret_cast<decltype(&QbCreateVideoPlayers)>(entry)(&options_);
          },
          Phrase("Los vídeos no se pueden reproducir: falta una parte de Quimbaro (%s). Vuelve a instalarlo.",
                 {module.File()})) {}

std::unique_ptr<IVideoPlayer> LazyVideoPlayers::Create() {
  if (IVideoPlayers* real = backend_.Get()) return real->Create();
  // Every player made without a backend carries the stored reason and gives it through onError
  // when asked to play.
  return std::make_unique<UnavailableVideoPlayer>(backend_.Error());
}

namespace {
// A capture that opens the backend's when it first plays; until then it is a camera that is off.
class LazyCapture : public ICameraCapture {
 public:
  // Keeps a reference to the service, which must therefore outlive its captures. The size is held
  // until the real capture is opened.
  LazyCapture(LazyCameraService& service, int width, int height) : service_(service), width_(width), height_(height) {}
  void Play() override {
    if (ICameraCapture* real = Real()) real->Play();
  }
  void Stop() override {
    // Uses real_ and not Real(), so stopping or querying a capture that never played does not load
    // the module.
    if (real_) real_->Stop();
  }
  bool IsPlaying() const override { return real_ && real_->IsPlaying(); }
  int CurrentWidth() const override { return real_ ? real_->CurrentWidth() : 0; }
  int CurrentHeight() const override { return real_ ? real_->CurrentHeight() : 0; }
  std::string DeviceName() const override { return real_ ? real_->DeviceName() : service_.SourceName(); }
  int RotationAngle() const override { return real_ ? real_->RotationAngle() : 0; }
  bool VerticallyMirrored() const override { return real_ && real_->VerticallyMirrored(); }
  CameraFrame LatestFrame() const override { return real_ ? real_->LatestFrame() : CameraFrame{}; }
  bool NoDevice() const override { return real_ && real_->NoDevice(); }

 private:
  ICameraCapture* Real() {
    // One attempt per capture: if the backend is missing or gives no capture, later Play calls do
    // nothing.
    if (!real_ && !tried_) {
      tried_ = true;
      if (ICameraService* backend = service_.Backend()) real_ = backend->OpenDefault(width_, height_);
    }
    return real_.get();
  }
  LazyCameraService& service_;
  int width_, height_;
  std::shared_ptr<ICameraCapture> real_;
  bool tried_ = false;
};
}  // namespace

LazyCameraService::LazyCameraService(BackendModule& module, CameraSource source)
    : source_(std::move(source)),
      sourceName_(source_.Name()),
      backend_(
          module, "QbCreateCameraService",
          [this](void* entry, std::string* error) {
            // Reads source_ when the backend is made, not when this object is built, so the member
            // must stay alive and in place until then.
            return reinterpret_cast<decltype(&QbCreateCameraService)>(entry)(&source_, error);
          },
          Phrase("La cámara no se puede usar: falta una parte de Quimbaro (%s). Vuelve a instalarlo.",
                 {module.File()})) {}

// Makes the backend early, for a caller that wants the reason for a failure now and not at the
// first Play. error may be null.
bool LazyCameraService::Open(std::string* error) {
  if (backend_.Get()) return true;
  if (error) *error = backend_.Error();
  return false;
}

// Succeeds even when the module is missing; the failure shows at the first Play.
std::shared_ptr<ICameraCapture> LazyCameraService::OpenDefault(int requestedWidth, int requestedHeight) {
  return std::make_shared<LazyCapture>(*this, requestedWidth, requestedHeight);
}

bool LazyCameraService::ShowFile(const std::string& path, std::string* error) {
  ICameraService* real = backend_.Get();
  if (!real) {
    if (error) *error = backend_.Error();
    return false;
  }
  if (!real->ShowFile(path, error)) return false;
  CameraSource shown;
  // The name changes only after the backend has taken the file, and a path that does not parse
  // keeps the old one. Captures not yet opened report this name as their device.
  if (ParseCameraSource(path, &shown, nullptr)) sourceName_ = shown.Name();
  return true;
}

LazyImageTracking::LazyImageTracking(BackendModule& module)
    : backend_(
          module, "QbCreateImageTracking",
          [](void* entry, std::string*) { return reinterpret_cast<decltype(&QbCreateImageTracking)>(entry)(); },
          Phrase("El escáner de imágenes no se puede usar: falta una parte de Quimbaro (%s). Vuelve a instalarlo.",
                 {module.File()})) {}

std::unique_ptr<IImageTracker> LazyImageTracking::MakeTracker(const ReferenceImageLibrary& library,
                                                              std::string* error) {
  // With a backend, a failure and its reason come from the backend itself; the stored reason is
  // used only when there is none.
  if (IImageTracking* real = backend_.Get()) return real->MakeTracker(library, error);
  if (error) *error = backend_.Error();
  return nullptr;
}
