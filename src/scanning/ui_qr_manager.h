#pragma once
// The QR scanner screen: live preview, its QR reader, box code resolution of every decoded or
// typed value, found and missed feedback (text, vibration, sound, hooks).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/hook.h"
#include "engine/registry.h"
#include "scanning/reader/reader.h"
#include "scanning/scanner_session.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/text_input.h"

class UiQRManager : public Component {
 public:
  std::shared_ptr<IReader> QRReader;
  Ref<Label> resultText;
  Ref<Image> image;
  Hook<> OnEventQRFound;
  Hook<> OnEventQRMissed;
  Ref<Label> codeparsed;
  std::vector<Ref<Label>> codeNumb;
  // The field the code is typed in: empty again when the screen comes back after a found challenge.
  Ref<TextInput> typedInput;
  // The scan button's label, which says what a press does: start a scan, or stop the running one.
  Ref<Label> scanButtonText;

  void TurnOnCamera();
  void TurnOffCamera();
  void StartScanning();
  void StopScanning();
  void OnScanFound();
  bool OnFound(const std::optional<std::string>& barCodeType, const std::string& barCodeValue);
  void SetOnFoundEffects();
  std::optional<std::string> FoundQRCodeLocal(const std::string& code) const;
  void UpdateManualNumbers();
  void SearchCodeSerial();
  void CodeSerialClear();
  void StartReadingQR(IReader& sender);
  void QRReader_StatusChanged(IReader& sender);

  static void Describe(TypeBuilder<UiQRManager>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnFirstRun() override;
  void OnFrame() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void SetText(const std::string& text);
  void ShowScanButton();
  static void Vibrate();
  Routine StartRoutineBody();

  std::vector<std::string> maincodes;
  std::optional<RoutineHandle> startRoutine_;
  bool foundSinceShown_ = false;
  ScannerSession session_{resultText, image};
};
