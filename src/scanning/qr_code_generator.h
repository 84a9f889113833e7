#pragma once
// QR code images from text with the platform QR encoder, and a diagnostic overlay showing the
// code of "test" (one image, kept while the generator lives) whenever its object is active.
#include <string>

#include "engine/registry.h"
#include "platform/camera/camera_capture.h"
#include "toolkit/image.h"

struct QRImage {
  int width = 0;
  int height = 0;
  Pixels pixels;  // r, g, b, a bytes in memory
};

class QRCodeGenerator : public Component {
 public:
  // Where the overlay is drawn; made by the generator as a child when the scene gives none.
  Ref<Image> overlay;

  QRImage generateQR(const std::string& text);
  // width x height pixels, dark modules black, light ones white. Throws std::invalid_argument when
  // the text does not fit a QR code.
  static Pixels Encode(const std::string& textForEncoding, int width, int height);

  static void Describe(TypeBuilder<QRCodeGenerator>& t);

 protected:
  void OnEnabled() override;
};
