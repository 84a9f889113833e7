#include "catalogue/qr_scanner_manager.h"

#include <stdexcept>

#include "engine/object.h"
#include "platform/barcode/barcode.h"
#include "platform/camera/camera_capture.h"
#include "platform/device/device.h"

void FieldCodec<QRCode>::Set(QRCode& field, const json& j, const FieldContext&) {
  if (!j.is_string()) throw std::invalid_argument("expected the sheet's file name");
  auto sheet = QRCode::Load(j.get<std::string>());
  if (!sheet) throw std::invalid_argument("catalogue sheet " + j.get<std::string>() + " did not load");
  field = std::move(*sheet);
  field.source = j.get<std::string>();
}

void QRScannerManager::Describe(TypeBuilder<QRScannerManager>& t) {
  // What the default reader uses.
  t.Needs<IDevice>().Needs<ICameraService>().Needs<IBarcodes>();
  t.Field("codesheets", &QRScannerManager::codesheets);
  t.Property("codeCount", [](const QRScannerManager& m) { return int(m.codes.size()); });
}

void QRScannerManager::OnCreated() {
  if (makeDefaultReader) QRReader = makeDefaultReader();
  // The catalogue points into its own copy, so a sheet set again later leaves it intact.
  loaded_ = std::make_shared<const QRCode>(codesheets);
  codes.clear();
  codes.reserve(loaded_->dataArray.size());
  for (const auto& record : loaded_->dataArray) codes.push_back(&record);
  object().KeepAcrossScenes();
}

void QRScannerManager::OnDestroyed() {
  // A screen may still hold this reader; it goes when its last owner lets go.
  QRReader.reset();
}

const QRCodeData* QRScannerManager::FoundQRCode(const std::string& qrstring) const {
  for (const QRCodeData* record : codes)
    if (record->id == qrstring) return record;
  return nullptr;
}
