#pragma once
// The simple scanner screen: one scan per press of the scan button, a spinner while scanning,
// and the outcome in the words of dilemmas. A value is a known dilemma when it is a challenge id
// of the catalogue or one of the box codes (which draws one of its box's challenges). A found
// dilemma opens the found panel with its name: "Go" plays it as a scanned challenge would be played
// (the catalogue's OnQRFound), "Back" stays.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/registry.h"
#include "engine/singleton.h"
#include "scanning/reader/reader.h"
#include "scanning/scanner_session.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"
#include "toolkit/value_tweens.h"

class ModalPanelController;
class QRCodeData;

class QRCodeReaderDemo : public Singleton<QRCodeReaderDemo> {
 public:
  std::shared_ptr<IReader> QRReader;
  Ref<Label> resultText;
  Ref<Image> image;
  Ref<Sprite> ic_button;
  std::vector<Ref<Sprite>> ic_buttonFrame;
  Ref<RotationTween> searchingRotation;
  Ref<ModalPanelController> panelcontroller;
  Ref<ModalPanelController> foundpanel;  // opened after a scan that found a dilemma; optional
  Ref<Label> foundname;                  // the found challenge's name, on that panel

  void TurnOnCamera();
  void TurnOffCamera();
  void StartScanning();
  void StopScanning();
  void OnScanFound();
  bool OnFound(const std::optional<std::string>& barCodeType, const std::string& barCodeValue);
  void StartReadingQR(IReader& sender);
  void QRReader_StatusChanged(IReader& sender);
  static bool IsKnownDilemma(const std::string& value);
  // The challenge a known dilemma stands for: its record, or one drawn from its box; null otherwise.
  static const QRCodeData* DilemmaChallenge(const std::string& value);

  static void Describe(TypeBuilder<QRCodeReaderDemo>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnFrame() override;
  void OnDisabled() override;

 private:
  void SetText(const std::string& text);
  void PaintButton(const std::string& sprite, const Color& color);
  void HideSpinner();
  void OfferChallenge(const QRCodeData& challenge);
  ScannerSession session_{resultText, image};
  Subscription foundChoice_;
};
