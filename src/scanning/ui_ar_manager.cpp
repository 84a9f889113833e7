/*
 * Joins two sources of ids, the image tracker's names and the values scanned or typed, in one
 * lookup that gives the found or missed feedback. OnCreated makes the reader, OnEnabled connects
 * the tracker and its camera's preview, and OnDisabled takes those connections down again. The
 * reader and the session stay with the component, so it can be enabled again.
 */
#include "scanning/ui_ar_manager.h"

#include "catalogue/qr_scanner_manager.h"
#include "engine/service.h"
#include "platform/audio/audio.h"
#include "platform/device/device.h"
#include "scanning/reader/qr_code_reader.h"
#include "scanning/typed_serial.h"

void UiARManager::Describe(TypeBuilder<UiARManager>& t) {
  DescribeScannerScreen(t);
  t.Needs<IAudio>()
      .Field("codeparsed", &UiARManager::codeparsed)
      .Field("codeNumb", &UiARManager::codeNumb)
      .Field("ARReader", &UiARManager::ARReader)
      .Hook("OnEventQRFound", &UiARManager::OnEventQRFound)
      .Hook("OnEventQRMissed", &UiARManager::OnEventQRMissed)
      .Op("SetOnFoundEffects", &UiARManager::SetOnFoundEffects)
      .Op("UpdateManualNumbers", &UiARManager::UpdateManualNumbers)
      .Op("SearchCodeSerial", &UiARManager::SearchCodeSerial)
      .Op("CodeSerialClear", &UiARManager::CodeSerialClear);
}

void UiARManager::OnCreated() {
  IDevice& device = Service<IDevice>::Get();
  device.SetAutoRotation(LandscapeOnly());
  device.SetNeverSleep(true);
  QRReader = std::make_shared<QRCodeReader>();
  if (auto* catalogue = QRScannerManager::Instance()) catalogue->QRReader = QRReader;
}

void UiARManager::OnEnabled() {
  // Set again on every enable, so the catalogue points to this screen's reader even if it
  // appeared, or was given another one, after OnCreated.
  if (auto* catalogue = QRScannerManager::Instance()) catalogue->QRReader = QRReader;
  // With no listeners the reader drives neither the preview nor the status label; the preview is
  // attached directly below.
  session_.Open(QRReader, nullptr, nullptr);
  if (!ARReader) return;
  // The callback holds this component's pointer, so the subscription is kept in a member and reset
  // in OnDisabled.
  imageFound_ = ARReader->OnImageTrackingFound.Subscribe([this](const std::string& name) { OnFound(name); });
  if (ARReader->session && ARReader->session->Camera()) session_.ShowPreview(*ARReader->session->Camera());
  ARReader->StartScan();
}

Routine UiARManager::StartRoutineBody() {
  co_await WaitGameTime{0.1};
  TurnOnCamera();
}

void UiARManager::OnFirstRun() {
  // A start still waiting is stopped first, so two of them never run side by side.
  if (startRoutine_) StopRoutine(*startRoutine_);
  startRoutine_ = StartRoutine(StartRoutineBody());
}

// The tracker's camera in the preview; the QR reader is never stepped, so it stays initialising.
void UiARManager::OnFrame() {
  if (ARReader && ARReader->session)
    session_.RefreshPreview();
  else
    session_.DetachPreview();  // the camera went with its session
}

void UiARManager::OnDisabled() {
  // Stopped first, or a start still in its wait could turn the tracker's scan on again after the
  // screen was disabled.
  if (startRoutine_) StopRoutine(*startRoutine_);
  startRoutine_.reset();
  imageFound_.Reset();
  // Close stops listening and the reader's camera but leaves the preview attached, hence the
  // separate detach.
  session_.Close();
  session_.DetachPreview();
  if (ARReader) ARReader->StopScan();
}

void UiARManager::OnDestroyed() { session_.DetachPreview(); }

// The camera on this screen is the tracker's, so on and off go to its scan and not to the
// session's CameraOn and CameraOff, which act on the reader's camera.
void UiARManager::TurnOnCamera() {
  if (ARReader) ARReader->StartScan();
}

void UiARManager::TurnOffCamera() {
  if (ARReader) ARReader->StopScan();
}

// A toggle on the reader's status: paused starts a scan, running stops it, initialising does
// nothing. It needs the reader made in OnCreated.
void UiARManager::StartScanning() {
  switch (QRReader->Status()) {
    case ReadStatus::Paused:
      session_.SetText("Escanea");
      OnScanFound();
      break;
    case ReadStatus::Running:
      StopScanning();
      break;
    case ReadStatus::İnitialize:
      break;
  }
}

void UiARManager::StopScanning() { session_.StopScan(); }

// Starts a scan rather than reporting one: the callback passes what the reader delivers to the
// two-argument OnFound.
void UiARManager::OnScanFound() {
  session_.Scan([this](const std::string& type, const std::string& value) { OnFound(type, value); });
}

bool UiARManager::OnFound(const std::string& ARCodeValue) { return LookUp(ARCodeValue, false); }

// The symbol type plays no part; only the value is looked up.
bool UiARManager::OnFound(const std::optional<std::string>&, const std::string& barCodeValue) {
  return LookUp(barCodeValue, true);
}

// The id straight in the catalogue: no box code, no draw. The tracker is left running, so an
// image that stays in view is looked up again after its hold-off.
bool UiARManager::LookUp(const std::string& id, bool fromReader) {
  auto* catalogue = QRScannerManager::Instance();
  // Without a catalogue every id counts as missed, so the user still gets the text and the
  // vibration.
  const QRCodeData* record = catalogue ? catalogue->FoundQRCode(id) : nullptr;
  IDevice& device = Service<IDevice>::Get();
  if (record) {
    if (fromReader) session_.StopScan();
    StopScanning();
    session_.SetText("¡Codigo encontrado!");
    device.Vibrate();
    OnEventQRFound.Raise();
    if (catalogue->OnQRFound.HasListeners()) catalogue->OnQRFound.Invoke(*record);
    SetOnFoundEffects();
    return true;
  }
  // A miss asks for no stop. The catalogue is tested again below because this path is also reached
  // without one, while a record proves there is one.
  session_.SetText("¡Codigo no encontrado!");
  device.Vibrate();
  OnEventQRMissed.Raise();
  if (catalogue && catalogue->OnQRMissed.HasListeners()) catalogue->OnQRMissed.Invoke();
  return false;
}

void UiARManager::SetOnFoundEffects() { Service<IAudio>::Get().PlaySound("found"); }

void UiARManager::UpdateManualNumbers() { ShowTypedCharacters(codeparsed, codeNumb); }

void UiARManager::SearchCodeSerial() {
  // An incomplete serial gives no feedback at all, not even a miss. The empty type selects the
  // overload for typed and scanned values.
  if (auto serial = CompleteSerial(codeparsed)) OnFound(std::nullopt, *serial);
}

void UiARManager::CodeSerialClear() { ClearTypedSerial(codeparsed, codeNumb); }
