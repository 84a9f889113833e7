#include "platform/barcode/barcode.h"

void RgbaToGrey(const uint32_t* rgba, int width, int height, uint8_t* grey) {
  const size_t n = size_t(width) * size_t(height);
  const auto* bytes = reinterpret_cast<const uint8_t*>(rgba);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = bytes + 4 * i;
    // Integer BT.601 weights, the same the decoder uses for its own RGB conversion.
    grey[i] = uint8_t((306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10);
  }
}
