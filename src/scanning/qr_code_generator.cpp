/*
 * Draws text as a QR image through the platform encoder and shows the code of "test" on an
 * overlay. Enabling creates the overlay if the scene gave none, then fills it if it has no texture
 * yet, so later enables reuse the same image.
 */
#include "scanning/qr_code_generator.h"

#include <cstring>

#include "engine/object.h"
#include "engine/service.h"
#include "platform/barcode/barcode.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/click_area.h"

void QRCodeGenerator::Describe(TypeBuilder<QRCodeGenerator>& t) {
  t.Needs<IBarcodes>().Field("overlay", &QRCodeGenerator::overlay);
}

Pixels QRCodeGenerator::Encode(const std::string& textForEncoding, int width, int height) {
  auto modules = Service<IBarcodes>::Get().EncodeQR(textForEncoding, width, height);
  Pixels out(modules.size());
  // A non-zero entry from the encoder is a light module and becomes white; zero is dark and
  // becomes black.
  for (size_t i = 0; i < modules.size(); ++i) out[i] = modules[i] ? PackRgba(255, 255, 255) : PackRgba(0, 0, 0);
  return out;
}

QRImage QRCodeGenerator::generateQR(const std::string& text) {
  QRImage image;
  image.width = 256;
  image.height = 256;
  image.pixels = Encode(text, image.width, image.height);
  return image;
}

void QRCodeGenerator::OnEnabled() {
  if (!overlay) {
    // A borderless 256 x 256 image button at (300, 300) from the screen's top-left corner.
    Object* child = object().AddChild("QRCodeOverlay");
    Vec2 screen{1280, 720};
    // The nearest canvas at or above this object gives the screen size; 1280 x 720 stands when
    // there is none.
    for (Object* o = &object(); o; o = o->parent())
      if (auto* canvas = o->GetComponent<Canvas>()) {
        screen = canvas->size;
        break;
      }
    // Half the image, 128, is added because the position is that of its centre. With a 1280 x 720
    // canvas and this object at 0, 0 the result is 428 - 640 = -212 and 428 - 360 = 68.
    child->transform.position = {300 + 128 - screen.x / 2 - object().transform.position.x,
                                 300 + 128 - screen.y / 2 - object().transform.position.y, 0};
    overlay = child->AddComponent<Image>();
    overlay->size = {256, 256};
    child->AddComponent<ClickArea>();
    child->AddComponent<Button>();  // pressing it does nothing
  }
  if (!overlay->HasTexture()) {
    QRImage test = generateQR("test");
    auto& bytes = overlay->MutablePixels(test.width, test.height);
    std::memcpy(bytes.data(), test.pixels.data(), test.pixels.size() * sizeof(uint32_t));
    overlay->Touch();
  }
}
