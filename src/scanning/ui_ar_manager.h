#pragma once
// The AR scanner screen: the live preview of the tracker's camera, the name of every reported
// board image looked up as a challenge id, the same found and missed feedback as the QR scanner
// screen, and the typed-serial entry, whose text is looked up as an id too.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/hook.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "scanning/image_tracker_manager.h"
#include "scanning/reader/reader.h"
#include "scanning/scanner_session.h"
#include "toolkit/image.h"
#include "toolkit/label.h"

class UiARManager : public Component {
 public:
  std::shared_ptr<IReader> QRReader;  // made as the QR screen makes it; never stepped here
  Ref<Label> resultText;
  Ref<Image> image;
  Hook<> OnEventQRFound;
  Hook<> OnEventQRMissed;
  Ref<Label> codeparsed;
  std::vector<Ref<Label>> codeNumb;
  Ref<ImageTrackerManager> ARReader;

  void TurnOnCamera();
  void TurnOffCamera();
  void StartScanning();
  void StopScanning();
  void OnScanFound();
  // The tracker's listener: a reported image's name.
  bool OnFound(const std::string& ARCodeValue);
  // The scan callback and the typed-serial search: the value looked up as an id.
  bool OnFound(const std::optional<std::string>& barCodeType, const std::string& barCodeValue);
  void SetOnFoundEffects();
  void UpdateManualNumbers();
  void SearchCodeSerial();
  void CodeSerialClear();

  static void Describe(TypeBuilder<UiARManager>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnFirstRun() override;
  void OnFrame() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  bool LookUp(const std::string& id, bool fromReader);
  Routine StartRoutineBody();

  std::optional<RoutineHandle> startRoutine_;
  Subscription imageFound_;
  ScannerSession session_{resultText, image};
};
