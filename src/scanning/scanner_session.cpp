/*
 * Sits between a scanner screen and its reader. Open attaches the screen's listeners, Step then
 * runs the reader, the preview copy and the missing-camera check in that order, and Close undoes
 * the listening. Calls made without a reader do nothing.
 */
#include "scanning/scanner_session.h"

#include "engine/log.h"

AutoRotation LandscapeOnly() {
  AutoRotation rotation;
  rotation.portrait = false;
  rotation.portraitUpsideDown = false;
  return rotation;
}

void ScannerSession::Open(std::shared_ptr<IReader> reader, Listener onReady, Listener onStatus) {
  // Both subscriptions go before the reader is replaced, because this may drop the last reference
  // to the old one, whose callbacks they belong to.
  readySub_.Reset();
  statusSub_.Reset();
  reader_ = std::move(reader);
  if (!reader_) return;
  if (onReady) readySub_ = reader_->OnReady().Subscribe(std::move(onReady));
  if (onStatus) statusSub_ = reader_->StatusChanged().Subscribe(std::move(onStatus));
}

void ScannerSession::Close() {
  readySub_.Reset();
  statusSub_.Reset();
  CameraOff();
  // Forgotten here so that a camera still missing counts as a change after the next Open and its
  // text is shown again.
  noCamera_ = false;
}

void ScannerSession::CameraOn() {
  if (reader_ && reader_->Camera()) reader_->Camera()->Play();
}

void ScannerSession::CameraOff() {
  if (reader_ && reader_->Camera()) reader_->Camera()->Stop();
}

void ScannerSession::Scan(IReader::ScanCallback onFound) {
  if (reader_) reader_->Scan(std::move(onFound));
}

void ScannerSession::StopScan() {
  if (reader_) reader_->Stop();
}

void ScannerSession::Step() {
  if (!reader_) return;
  try {
    reader_->Update();
  } catch (const std::exception& e) {
    Log::Error(e.what());  // a failed main-loop decode ends this step; the next frame tries again
  }
  RefreshPreview();
  IDeviceCam* camera = reader_->Camera();
  bool noCamera = camera && camera->Texture() && camera->Texture()->NoDevice();
  // Written only when the state changes, so later status texts are not overwritten every frame. A
  // camera that comes back leaves the label as it is.
  if (noCamera != noCamera_) {
    noCamera_ = noCamera;
    if (noCamera) SetText(kNoCameraText);
  }
}

void ScannerSession::ShowPreview(IReader& sender) {
  if (sender.Camera()) ShowPreview(*sender.Camera());
}

void ScannerSession::ShowPreview(IDeviceCam& camera) {
  if (image_) preview_.Attach(camera, *image_);
}

void ScannerSession::ShowStatus(IReader& sender) {
  if (sender.Status() == ReadStatus::Paused) SetText("Escanea");
  if (sender.Status() == ReadStatus::Running) SetText("Escaneando...");
}

void ScannerSession::SetText(const std::string& text) {
  if (text_) text_->SetText(text);
}
