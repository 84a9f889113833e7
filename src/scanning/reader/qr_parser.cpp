/*
 * Decodes camera frames with the barcode service's decoder, set up once from the options, and
 * gives back a QRResult, or none for unusable input or a frame with nothing found.
 */
#include "scanning/reader/qr_parser.h"

#include <stdexcept>

#include "engine/log.h"
#include "engine/service.h"

BarcodeDecodeOptions QRParser::DecoderOptions(const DeviceCameraOptions& options) {
  BarcodeDecodeOptions o;
  o.tryRotate = options.ParserAutoRotate;
  o.tryInverted = options.ParserTryInverted;
  o.tryHarder = options.ParserTryHarder;
  o.histogramPass = true;
  o.fixedThresholdPass = true;
  o.localContrastPass = true;
  o.sharpenedPass = true;
  o.regionPass = true;
  return o;
}

QRParser::QRParser() : QRParser(DeviceCameraOptions::Default()) {}

QRParser::QRParser(const DeviceCameraOptions& options)
    : decoder_(Service<IBarcodes>::Get().MakeDecoder(DecoderOptions(options))) {}

std::optional<QRResult> QRParser::Decode(const Pixels* colors, int width, int height) {
  // The signs are checked before the casts to size_t below: -1 by -1 would wrap round to 1 there
  // and pass.
  if (!colors || colors->empty() || width <= 0 || height <= 0) return std::nullopt;
  // A frame that does not match the size would be read past its end.
  if (colors->size() < size_t(width) * size_t(height)) return std::nullopt;
  try {
    auto found = decoder_->Decode(colors->data(), width, height);
    if (!found) return std::nullopt;
    return QRResult(found->format, found->text);
  } catch (const std::exception& e) {
    // Rethrown after logging: the reader's worker catches it and tries again, while its main-loop
    // decode lets it leave Update.
    Log::Error(e.what());
    throw;
  }
}
