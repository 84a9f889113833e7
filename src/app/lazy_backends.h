#pragma once
// The services whose backends are modules (backend_module.h), provided from start-up by stand-ins
// that open the module when first used and from then on hand everything to the backend it makes.
// A module that cannot be opened leaves its screen working without it, and the screen says so when
// it opens (a toast and a log line): no camera (it never becomes ready), videos that end in an
// error, no image tracking. Main thread only; the module must outlive its stand-in.
#include <functional>
#include <memory>
#include <string>

#include "app/backend_module.h"
#include "platform/ar/image_tracking.h"
#include "platform/camera/camera_capture.h"
#include "platform/camera/camera_source.h"
#include "platform/video/mpv/mpv_video_player.h"
#include "platform/video/video_player.h"

// The backend a module makes, made on first use.
template <class I>
class ModuleBackend {
 public:
  // `make` turns the module's entry point into the backend (null with the reason); `unavailable`
  // is what the player is told when there is none.
  using Make = std::function<I*(void* entry, std::string* error)>;
  ModuleBackend(BackendModule& module, const char* entry, Make make, std::string unavailable)
      : module_(module), entry_(entry), make_(std::move(make)), unavailable_(std::move(unavailable)) {}
  // Null when the module or its backend cannot be had; the reason is in Error().
  I* Get();
  const std::string& Error() const { return error_; }
  const std::string& Unavailable() const { return unavailable_; }

 private:
  BackendModule& module_;
  const char* entry_;
  Make make_;
  std::string unavailable_;
  std::unique_ptr<I> backend_;
  bool tried_ = false;
  std::string error_;
};

class LazyVideoPlayers : public IVideoPlayers {
 public:
  LazyVideoPlayers(BackendModule& module, MpvOptions options);
  std::unique_ptr<IVideoPlayer> Create() override;

 private:
  MpvOptions options_;
  ModuleBackend<IVideoPlayers> backend_;
};

// Its captures wait for the module until they first play: a screen may hold a camera it never
// turns on (the catalogue's default reader) without loading anything.
class LazyCameraService : public ICameraService {
 public:
  LazyCameraService(BackendModule& module, CameraSource source);
  // Makes the backend now; false with the reason (a camera file it cannot show, no module).
  bool Open(std::string* error);
  std::shared_ptr<ICameraCapture> OpenDefault(int requestedWidth, int requestedHeight) override;
  bool ShowFile(const std::string& path, std::string* error) override;
  // The backend, made on first use; null without one.
  ICameraService* Backend() { return backend_.Get(); }
  const std::string& SourceName() const { return sourceName_; }

 private:
  CameraSource source_;
  std::string sourceName_;
  ModuleBackend<ICameraService> backend_;
};

class LazyImageTracking : public IImageTracking {
 public:
  explicit LazyImageTracking(BackendModule& module);
  std::unique_ptr<IImageTracker> MakeTracker(const ReferenceImageLibrary& library, std::string* error) override;

 private:
  ModuleBackend<IImageTracking> backend_;
};
