// The reader's decoder on generated frames of cards in bad conditions (held out from the seeds the
// decoder's passes were tuned on). Kept out of the ThreadSanitizer binary with the photo test.
#include <gtest/gtest.h>

#include <map>

#include "platform/barcode/hard_frames.h"
#include "scanning/reader/qr_parser.h"

TEST(QRParser, ReadsAtLeast95PercentOfHardFrames) {
  QRParser parser;
  constexpr int kPerKind = 30;
  int read = 0, total = 0;
  std::map<HardKind, int> missed;
  for (HardKind kind : kHardKinds)
    for (uint32_t seed = 2000; seed < 2000 + kPerKind; ++seed) {
      HardFrame f = MakeHardFrame(kind, seed);
      Pixels pixels(f.rgba.begin(), f.rgba.end());
      auto r = parser.Decode(&pixels, f.width, f.height);
      ++total;
      if (r && r->Value() == f.text) {
        ++read;
        EXPECT_EQ(r->Type(), "QRCode");
      } else {
        ++missed[kind];
      }
    }
  std::string misses;
  for (auto [kind, n] : missed) misses += std::string(" ") + HardKindName(kind) + "=" + std::to_string(n);
  // Measured: 259 of 270 (the decoder before its bad-light passes: 235).
  EXPECT_GE(read * 100, total * 95) << read << " of " << total << " read; missed:" << misses;
}
