#pragma once
// The default decoder: the barcode service's, every symbology it knows, configured once from the options.
#include <memory>

#include "platform/barcode/barcode.h"
#include "scanning/reader/device_camera_options.h"
#include "scanning/reader/qr_result.h"

class QRParser : public IResult {
 public:
  QRParser();
  explicit QRParser(const DeviceCameraOptions& options);

  std::optional<QRResult> Decode(const Pixels* colors, int width, int height) override;
  const IBarcodeDecoder& Decoder() const { return *decoder_; }

  // How options become decoder settings. Every decode also gets the decoder's extra QR passes for
  // cards seen badly (dim, faded, blurred, tilted) when the first pass finds nothing; they cost
  // nothing on a frame the first pass reads.
  static BarcodeDecodeOptions DecoderOptions(const DeviceCameraOptions& options);

 private:
  std::unique_ptr<IBarcodeDecoder> decoder_;
};
