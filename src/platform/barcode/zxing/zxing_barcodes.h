/*
 * Binds the barcode interfaces to zxing: the service hands out decoders and encodes QR codes,
 * while each decoder carries the options it was made with. Those options are a private copy
 * without a setter, so changing the passes means making a new decoder.
 */
#pragma once
// The barcode service on zxing-cpp.
#include "platform/barcode/barcode.h"

class ZXingDecoder : public IBarcodeDecoder {
 public:
  explicit ZXingDecoder(BarcodeDecodeOptions options = {}) : options_(options) {}
  const BarcodeDecodeOptions& Options() const override { return options_; }
  std::optional<DecodedBarcode> Decode(const uint32_t* rgba, int width, int height) const override;
  std::optional<DecodedBarcode> DecodeGrey(const uint8_t* grey, int width, int height, int stride) const override;

 private:
  BarcodeDecodeOptions options_;
};

class ZXingBarcodes : public IBarcodes {
 public:
  std::unique_ptr<IBarcodeDecoder> MakeDecoder(const BarcodeDecodeOptions& options) override {
    // The caller owns the decoder, which holds no reference back to this service.
    return std::make_unique<ZXingDecoder>(options);
  }
  std::vector<uint8_t> EncodeQR(const std::string& text, int width, int height, int margin = -1,
                                int eccLevel = -1) override;
};
