/*
 * Leads a scanned or typed value to a challenge through two lookups: the value must equal a box
 * code, then the challenge id drawn for that box must have a record in the catalogue. Both inputs
 * meet in OnFound, which gives the feedback for each stage. The reader made in OnCreated is shared
 * with the catalogue and with session_, which is opened when the screen is enabled, stepped once a
 * frame and closed when it is disabled.
 */
#include "scanning/ui_qr_manager.h"

#include "catalogue/box_codes.h"
#include "catalogue/qr_scanner_manager.h"
#include "engine/log.h"
#include "engine/service.h"
#include "engine/translation.h"
#include "platform/audio/audio.h"
#include "platform/barcode/barcode.h"
#include "platform/camera/camera_capture.h"
#include "platform/device/device.h"
#include "scanning/reader/qr_code_reader.h"
#include "scanning/reader/reader.h"
#include "scanning/typed_serial.h"

void UiQRManager::Describe(TypeBuilder<UiQRManager>& t) {
  DescribeScannerScreen(t);
  t.Needs<IAudio>()
      .Field("codeparsed", &UiQRManager::codeparsed)
      .Field("codeNumb", &UiQRManager::codeNumb)
      .Field("typedInput", &UiQRManager::typedInput)
      .Field("scanButtonText", &UiQRManager::scanButtonText)
      .Hook("OnEventQRFound", &UiQRManager::OnEventQRFound)
      .Hook("OnEventQRMissed", &UiQRManager::OnEventQRMissed)
      .Op("SetOnFoundEffects", &UiQRManager::SetOnFoundEffects)
      .Op("UpdateManualNumbers", &UiQRManager::UpdateManualNumbers)
      .Op("SearchCodeSerial", &UiQRManager::SearchCodeSerial)
      .Op("CodeSerialClear", &UiQRManager::CodeSerialClear);
}

void UiQRManager::OnCreated() {
  maincodes.clear();
  for (auto& row : BoxCodeTable()) maincodes.emplace_back(row.code);
  IDevice& device = Service<IDevice>::Get();
  device.SetAutoRotation(LandscapeOnly());
  device.SetNeverSleep(true);
  // Made before the first OnEnabled, which hands this same reader to the session and the
  // catalogue.
  QRReader = std::make_shared<QRCodeReader>();
  if (auto* catalogue = QRScannerManager::Instance()) catalogue->QRReader = QRReader;
}

void UiQRManager::OnEnabled() {
  // The last code led to its challenge: the next one is typed from scratch.
  if (foundSinceShown_) {
    foundSinceShown_ = false;
    // The input field and the labels hold the code separately. Clearing just the labels would
    // leave the old text in the field, and CodeSerialClear is still needed when no field is set.
    if (typedInput) typedInput->SetValue("");
    CodeSerialClear();
  }
  // The catalogue holds the reader of the active scanner screen.
  if (auto* catalogue = QRScannerManager::Instance()) catalogue->QRReader = QRReader;
  session_.Open(
      QRReader, [this](IReader& r) { StartReadingQR(r); }, [this](IReader& r) { QRReader_StatusChanged(r); });
  TurnOnCamera();
}

Routine UiQRManager::StartRoutineBody() {
  co_await WaitGameTime{1};
  // A second try for a reader that is still paused one second after the first run. The status test
  // matters: TurnOnCamera goes through StartScanning, which would stop a scan that is already
  // running.
  if (QRReader->Status() == ReadStatus::Paused) TurnOnCamera();
}

void UiQRManager::OnFirstRun() {
  if (startRoutine_) StopRoutine(*startRoutine_);
  startRoutine_ = StartRoutine(StartRoutineBody());
}

void UiQRManager::OnFrame() { session_.Step(); }

void UiQRManager::OnDisabled() {
  // Stopped first, so that the delayed TurnOnCamera cannot switch the camera on after the screen
  // was left.
  if (startRoutine_) StopRoutine(*startRoutine_);
  startRoutine_.reset();
  session_.Close();
  StopScanning();
}

void UiQRManager::OnDestroyed() { session_.DetachPreview(); }

void UiQRManager::SetText(const std::string& text) { session_.SetText(text); }

void UiQRManager::Vibrate() { Service<IDevice>::Get().Vibrate(); }

void UiQRManager::TurnOnCamera() {
  session_.CameraOn();
  StartScanning();
}

void UiQRManager::TurnOffCamera() {
  session_.CameraOff();
  StopScanning();
}

// Works as a toggle on the reader's status: a paused reader starts a scan, a running one is
// stopped, and one still initializing ignores the request. Call it to start only when no scan is
// running.
void UiQRManager::StartScanning() {
  if (!QRReader) {
    Log::Warning("No valid camera - Click Start");
    return;
  }
  switch (QRReader->Status()) {
    case ReadStatus::Paused:
      SetText("Escanea");
      OnScanFound();
      break;
    case ReadStatus::Running:
      StopScanning();
      break;
    case ReadStatus::İnitialize:
      break;
  }
}

void UiQRManager::StopScanning() { session_.StopScan(); }

// Starts a scan, in spite of its name; the decoded value arrives later in OnFound through the
// callback.
void UiQRManager::OnScanFound() {
  session_.Scan([this](const std::string& type, const std::string& value) { OnFound(type, value); });
}

// An exact, case-sensitive match against the codes copied in OnCreated. Typed text reaches it
// upper-cased by CompleteSerial, while scanned values are compared as they were decoded.
std::optional<std::string> UiQRManager::FoundQRCodeLocal(const std::string& code) const {
  for (auto& c : maincodes)
    if (c == code) return c;
  return std::nullopt;
}

// Returns true only when a challenge record was found; a known box without one still gives false.
// The catalogue may be absent: box codes are then still recognised, but no challenge can be.
bool UiQRManager::OnFound(const std::optional<std::string>&, const std::string& barCodeValue) {
  auto* catalogue = QRScannerManager::Instance();
  auto box = FoundQRCodeLocal(barCodeValue);
  // An unknown code returns before StopScan, so this method leaves a running scan going.
  if (!box) {
    SetText("¡Codigo Base no encontrado!");
    Vibrate();
    OnEventQRMissed.Raise();
    if (catalogue && catalogue->OnQRMissed.HasListeners()) catalogue->OnQRMissed.Invoke();
    return false;
  }
  // From here the scan is over, even if the second lookup fails; another scan has to be started
  // for the next try.
  session_.StopScan();
  SetText("¡Codigo Base encontrado!");
  Vibrate();
  // Tells of the box, not yet of the challenge. A full success raises this hook a second time
  // below, and a box whose id has no record raises it and then OnEventQRMissed, so listeners must
  // allow for both sequences.
  OnEventQRFound.Raise();

  std::string id = DrawChallengeId(*box);
  Log::Info("Buscasdtes " + *box + " y te dio este " + id);
  const QRCodeData* record = catalogue ? catalogue->FoundQRCode(id) : nullptr;
  if (record) {
    SetText("¡Codigo encontrado!");
    Vibrate();
    OnEventQRFound.Raise();
    // Set before the listeners run, so it already holds if one of them leaves this screen; the
    // next OnEnabled then clears the typed code.
    foundSinceShown_ = true;
    if (catalogue->OnQRFound.HasListeners()) catalogue->OnQRFound.Invoke(*record);
    SetOnFoundEffects();
    return true;
  }
  SetText("¡Codigo no encontrado!");
  Vibrate();
  OnEventQRMissed.Raise();
  if (catalogue && catalogue->OnQRMissed.HasListeners()) catalogue->OnQRMissed.Invoke();
  return false;
}

void UiQRManager::SetOnFoundEffects() { Service<IAudio>::Get().PlaySound("found"); }

void UiQRManager::UpdateManualNumbers() { ShowTypedCharacters(codeparsed, codeNumb); }

void UiQRManager::SearchCodeSerial() {
  // Text that is not exactly ten characters long gives no serial and the press does nothing,
  // without missed feedback. The empty type stands for a value that no reader decoded.
  if (auto serial = CompleteSerial(codeparsed)) OnFound(std::nullopt, *serial);
}

void UiQRManager::CodeSerialClear() { ClearTypedSerial(codeparsed, codeNumb); }

void UiQRManager::StartReadingQR(IReader& sender) { session_.ShowPreview(sender); }

// Passed to the session in OnEnabled as its status callback; this is where the button's label is
// brought up to date with the reader.
void UiQRManager::QRReader_StatusChanged(IReader& sender) {
  session_.ShowStatus(sender);
  ShowScanButton();
}

void UiQRManager::ShowScanButton() {
  if (!scanButtonText) return;
  bool running = QRReader && QRReader->Status() == ReadStatus::Running;
  scanButtonText->SetText(running ? N_("Detener escaneo") : N_("Escanear"));
}
