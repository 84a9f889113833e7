#pragma once
// QR code encoding (ISO/IEC 18004) over zxing-cpp, with the encoder's defaults for quiet zone,
// error correction and character set.
#include <cstdint>
#include <string>
#include <vector>

// width x height grey modules, row by row: 0 dark, 255 light. Throws std::invalid_argument when
// the text does not fit a QR code.
std::vector<uint8_t> EncodeQR(const std::string& text, int width, int height);
// The same with a chosen quiet zone (in modules) and error correction level (0 to 8, -1 default).
std::vector<uint8_t> EncodeQR(const std::string& text, int width, int height, int margin, int eccLevel);
