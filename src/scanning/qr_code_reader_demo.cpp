/*
 * Drives the simple scanner screen on top of a ScannerSession. Enabling builds a fresh reader,
 * opens the session on it and turns the camera on; OnFrame then steps the session. The button
 * handler reads the reader's status to start or stop a scan, and both scanned and typed values end
 * in OnFound. That method stops the scan, shows the outcome and opens either the found panel or
 * the not-found panel.
 */
#include "scanning/qr_code_reader_demo.h"

#include "catalogue/box_codes.h"
#include "catalogue/qr_code_data.h"
#include "catalogue/qr_scanner_manager.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/service.h"
#include "platform/barcode/barcode.h"
#include "platform/camera/camera_capture.h"
#include "platform/device/device.h"
#include "scanning/reader/qr_code_reader.h"
#include "ui/modal_panel_controller.h"

namespace {
const Color kRed{1, 0, 0, 1};
const Color kBlack{0, 0, 0, 1};

void Vibrate() { Service<IDevice>::Get().Vibrate(); }
}  // namespace

void QRCodeReaderDemo::Describe(TypeBuilder<QRCodeReaderDemo>& t) {
  DescribeScannerScreen(t);
  t.Field("ic_button", &QRCodeReaderDemo::ic_button)
      .Field("ic_buttonFrame", &QRCodeReaderDemo::ic_buttonFrame)
      .Field("searchingRotation", &QRCodeReaderDemo::searchingRotation)
      .Field("panelcontroller", &QRCodeReaderDemo::panelcontroller)
      .Field("foundpanel", &QRCodeReaderDemo::foundpanel)
      .Field("foundname", &QRCodeReaderDemo::foundname);
}

bool QRCodeReaderDemo::IsKnownDilemma(const std::string& value) {
  // Box codes are tested first, so they count as known even while there is no catalogue.
  if (FindBoxCode(value)) return true;
  auto* catalogue = QRScannerManager::Instance();
  return catalogue && catalogue->FoundQRCode(value);
}

const QRCodeData* QRCodeReaderDemo::DilemmaChallenge(const std::string& value) {
  auto* catalogue = QRScannerManager::Instance();
  if (!catalogue) return nullptr;
  // A box code is first exchanged for the id of a drawn challenge, so repeated calls with the same
  // code may give different records. The result can be null even for a value that IsKnownDilemma
  // accepts, for instance without a catalogue.
  return catalogue->FoundQRCode(FindBoxCode(value) ? DrawChallengeId(value) : value);
}

void QRCodeReaderDemo::OfferChallenge(const QRCodeData& challenge) {
  if (!foundpanel) return;
  if (foundname) foundname->SetText(challenge.name);
  // A later offer replaces an earlier one left open.
  foundChoice_ = foundpanel->OnNavigate.Subscribe([challenge](const std::string& choice) {
    if (choice != "Go") return;
    auto* catalogue = QRScannerManager::Instance();
    if (catalogue && catalogue->OnQRFound.HasListeners()) catalogue->OnQRFound.Invoke(challenge);
  });
  foundpanel->TweenForward();
}

void QRCodeReaderDemo::OnCreated() { Service<IDevice>::Get().SetAutoRotation(LandscapeOnly()); }

void QRCodeReaderDemo::OnEnabled() {
  // Destroy clears the old reader's listeners, stops its scan and lets go of its camera before the
  // new reader opens one.
  if (QRReader) QRReader->Destroy();  // the reader of an earlier enable
  session_.DetachPreview();
  QRReader = std::make_shared<QRCodeReader>();
  session_.Open(
      QRReader, [this](IReader& r) { StartReadingQR(r); }, [this](IReader& r) { QRReader_StatusChanged(r); });
  TurnOnCamera();
}

void QRCodeReaderDemo::OnFrame() { session_.Step(); }

void QRCodeReaderDemo::OnDisabled() {
  // Dropping the subscription means that a "Go" chosen after the screen is disabled starts
  // nothing.
  foundChoice_.Reset();
  session_.Close();
}

void QRCodeReaderDemo::SetText(const std::string& text) { session_.SetText(text); }

void QRCodeReaderDemo::PaintButton(const std::string& sprite, const Color& color) {
  if (ic_button) {
    ic_button->spriteName = sprite;
    ic_button->color = color;
  }
  for (Sprite* s : ic_buttonFrame)
    if (s) s->color = color;
}

void QRCodeReaderDemo::HideSpinner() {
  if (!searchingRotation) return;
  searchingRotation->ResetToBeginning();
  searchingRotation->SetEnabled(false);
  searchingRotation->object().SetActive(false);
}

void QRCodeReaderDemo::TurnOnCamera() { session_.CameraOn(); }

void QRCodeReaderDemo::TurnOffCamera() { session_.CameraOff(); }

// Works as a toggle: a press starts a scan when the reader is paused, stops it when one is
// running, and does nothing while the camera is still settling.
void QRCodeReaderDemo::StartScanning() {
  if (!QRReader) {
    SetText("Escanea");
    Log::Warning("No valid camera - Click Start");
    return;
  }
  switch (QRReader->Status()) {
    case ReadStatus::Paused:
      SetText("Escanea");
      PaintButton("square_1_complete", kRed);
      // Despite its name this starts the scan; the value arrives later in OnFound.
      OnScanFound();
      if (searchingRotation) {
        searchingRotation->object().SetActive(true);
        searchingRotation->PlayForward();
      }
      break;
    case ReadStatus::Running:
      StopScanning();
      break;
    case ReadStatus::İnitialize:
      break;
  }
}

void QRCodeReaderDemo::StopScanning() {
  SetText("Escanea");
  PaintButton("icon_qr", kBlack);
  HideSpinner();
  session_.StopScan();
}

void QRCodeReaderDemo::OnScanFound() {
  session_.Scan([this](const std::string& type, const std::string& value) { OnFound(type, value); });
}

// The return value tells InputCode whether the code was known. The code type is ignored, so typed
// and scanned values are treated alike.
bool QRCodeReaderDemo::OnFound(const std::optional<std::string>&, const std::string& barCodeValue) {
  if (searchingRotation) {
    searchingRotation->ResetToBeginning();
    searchingRotation->SetEnabled(false);
    searchingRotation->object().SetActive(true);
  }
  session_.StopScan();
  // Has to come before the outcome is shown, since it sets the label back to "Escanea" and would
  // overwrite the message.
  StopScanning();
  if (IsKnownDilemma(barCodeValue)) {
    SetText("¡Dilema encontrado!");
    if (ic_button) ic_button->spriteName = "icon_qr";
    Vibrate();
    // With no challenge to offer, the value still counts as found: the message shows and true is
    // returned, but no panel opens.
    if (const QRCodeData* challenge = DilemmaChallenge(barCodeValue)) OfferChallenge(*challenge);
    return true;
  }
  SetText("¡Dilema no encontrado!");
  if (ic_button) ic_button->spriteName = "icon_qr";
  Vibrate();
  if (panelcontroller) panelcontroller->TweenForward();
  return false;
}

void QRCodeReaderDemo::StartReadingQR(IReader& sender) { session_.ShowPreview(sender); }

void QRCodeReaderDemo::QRReader_StatusChanged(IReader& sender) { session_.ShowStatus(sender); }
