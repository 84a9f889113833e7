#pragma once
// The catalogue manager: loads the sheet, finds a challenge by its exact id and carries the
// found and missed callbacks. One instance, kept across scenes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/qr_code.h"
#include "catalogue/qr_code_data.h"
#include "engine/callback.h"
#include "engine/registry.h"
#include "engine/singleton.h"

class IReader;

using QREvent = Callback<const QRCodeData&>;

class QRScannerManager : public Singleton<QRScannerManager> {
 public:
  std::shared_ptr<IReader> QRReader;     // the reader of the active scanner screen
  QRCode codesheets;                     // scene data: the sheet's file under assets/
  std::vector<const QRCodeData*> codes;  // the records, in sheet order; valid while the manager lives
  QREvent OnQRFound;
  Callback<> OnQRMissed;

  // First record of `codes` whose id equals `qrstring` exactly; null when none does.
  const QRCodeData* FoundQRCode(const std::string& qrstring) const;

  // Makes the reader with all defaults that the manager holds until a scanner screen brings its own.
  // The readers sit above the catalogue, so the scanning layer registers the maker.
  static inline std::function<std::shared_ptr<IReader>()> makeDefaultReader;

  static void Describe(TypeBuilder<QRScannerManager>& t);

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  std::shared_ptr<const QRCode> loaded_;
};

// Scene data names the sheet by its file; a sheet that does not load fails the scene.
template <>
struct FieldCodec<QRCode> {
  static void Set(QRCode& field, const json& j, const FieldContext&);
  static json Get(const QRCode& field) { return field.source; }
};
