#pragma once
// One decoded symbol, and the decoder interface the QR reader runs on its frames.
#include <optional>
#include <string>

#include "platform/camera/camera_capture.h"

class QRResult {
 public:
  QRResult(std::string type, std::string value) : type_(std::move(type)), value_(std::move(value)) {}
  const std::string& Type() const { return type_; }
  const std::string& Value() const { return value_; }
  std::string ToString() const { return "[Result " + type_ + ":" + value_ + "]"; }

 private:
  std::string type_;
  std::string value_;
};

class IResult {
 public:
  virtual ~IResult() = default;
  // None when nothing was found. Throws when the decoder fails. May run on the decode worker.
  virtual std::optional<QRResult> Decode(const Pixels* colors, int width, int height) = 0;
};
