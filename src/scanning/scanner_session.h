#pragma once
// What every scanner screen does with its QR reader: listens to it, shows the camera in the
// preview once the reader is ready, shows the reader's status, steps it every frame and turns the
// camera on and off. A screen owns one session and hands it the reader it makes. The screen's
// status label and preview image are read through the given references on each use, so they may
// be set from scene data after the session was made. Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "engine/callback.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "engine/translation.h"
#include "platform/barcode/barcode.h"
#include "platform/camera/camera_capture.h"
#include "platform/device/device.h"
#include "scanning/camera_preview.h"
#include "scanning/reader/reader.h"
#include "toolkit/image.h"
#include "toolkit/label.h"

class ScannerSession {
 public:
  using Listener = std::function<void(IReader&)>;
  static constexpr const char* kNoCameraText = N_("No hay cámara: escribe el código");

  ScannerSession(const Ref<Label>& statusText, const Ref<Image>& preview) : text_(statusText), image_(preview) {}

  // Listens to a reader: onReady when the camera has settled, onStatus when the status changes.
  // The screen's listeners usually call ShowPreview and ShowStatus; an empty one is not added. A
  // reader opened before is let go.
  void Open(std::shared_ptr<IReader> reader, Listener onReady, Listener onStatus);
  // Stops listening and the camera; the reader (and a scan it runs) stays for a later Open.
  void Close();
  const std::shared_ptr<IReader>& Reader() const { return reader_; }

  void CameraOn();
  void CameraOff();
  void Scan(IReader::ScanCallback onFound);
  void StopScan();

  // The reader's per-frame step and the preview's copy of a new camera frame. While the machine
  // has no camera the status says so and points to the typed code.
  void Step();
  // Only the preview's copy, for a screen that shows another camera than its reader's.
  void RefreshPreview() { preview_.Refresh(); }

  // The reader's camera in the preview, turned and mirrored as the camera says.
  void ShowPreview(IReader& sender);
  // Another camera in the preview; it must outlive the preview's attachment (DetachPreview).
  void ShowPreview(IDeviceCam& camera);
  // "Escanea" while paused, "Escaneando..." while running; nothing while initialising.
  void ShowStatus(IReader& sender);
  void SetText(const std::string& text);
  void DetachPreview() { preview_.Detach(); }

 private:
  const Ref<Label>& text_;
  const Ref<Image>& image_;
  std::shared_ptr<IReader> reader_;
  Subscription readySub_, statusSub_;
  CameraPreview preview_;
  bool noCamera_ = false;
};

// How every scanner screen holds the device: landscape either way up, never portrait.
AutoRotation LandscapeOnly();

// The members every scanner screen registers: the services its reader uses, the status label and
// preview image, the reader's status, the camera and scan operations and OnFound for a typed value.
template <class T>
void DescribeScannerScreen(TypeBuilder<T>& t) {
  t.template Needs<IDevice>().template Needs<ICameraService>().template Needs<IBarcodes>();
  t.Field("resultText", &T::resultText)
      .Field("image", &T::image)
      .Property("status", [](const T& m) { return m.QRReader ? int(m.QRReader->Status()) : -1; })
      .Op("TurnOnCamera", &T::TurnOnCamera)
      .Op("TurnOffCamera", &T::TurnOffCamera)
      .Op("StartScanning", &T::StartScanning)
      .Op("StopScanning", &T::StopScanning)
      .Op("OnScanFound", &T::OnScanFound)
      .Op("OnFound", [](T& m, const Value& v) { m.OnFound(std::nullopt, v.As<std::string>()); });
}
