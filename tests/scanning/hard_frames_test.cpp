// The reader's decoder on generated frames of cards in bad conditions, a set of seeds apart from
// the ones its passes were tuned on (0-59) and the ones reported (1000 on). Kept out of the
// ThreadSanitizer binary with the photo test.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <vector>

#include "platform/barcode/hard_frames.h"
#include "scanning/reader/qr_parser.h"
#include "support/sanitizers.h"

TEST(QRParser, ReadsHardFramesOfEveryKindAtLeastAsWellAsItDid) {
  if (kSanitized) GTEST_SKIP() << "a rate over 360 frames: measured by the release build";
  // Of 20 frames a kind, what the reader read when this was written, less one frame of slack for
  // a change of OpenCV's resampling or JPEG coder. Bare zxing-cpp in brackets.
  const std::map<HardKind, int> floors = {
      {HardKind::Clean, 20},           // (20)
      {HardKind::Rotated, 20},         // (20)
      {HardKind::Scaled, 20},          // (20)
      {HardKind::Tilted, 17},          // 18 (12)
      {HardKind::Noisy, 20},           // (20)
      {HardKind::Blurred, 16},         // 17 (15)
      {HardKind::Dim, 19},             // 20 (18)
      {HardKind::LowContrast, 19},     // 20 (0)
      {HardKind::Mixed, 19},           // 20 (17)
      {HardKind::Defocus, 17},         // 18 (14)
      {HardKind::Motion, 12},          // 13 (13)
      {HardKind::Glare, 15},           // 16 (13)
      {HardKind::Jpeg, 18},            // 19 (16)
      {HardKind::Video, 18},           // 19 (19)
      {HardKind::RollingShutter, 16},  // 17 (15)
      {HardKind::Finger, 17},          // 18 (16)
      {HardKind::Bent, 17},            // 18 (16)
      {HardKind::BoxColours, 20},      // (20)
  };
  QRParser parser;  // stateless between frames: one serves every kind's thread
  struct Outcome {
    int read = 0;
    std::string missed, types;
  };
  // A kind a thread: rendering the frames is most of the work.
  std::vector<std::future<Outcome>> outcomes;
  for (HardKind kind : kHardKinds)
    outcomes.push_back(std::async(std::launch::async, [kind, &parser] {
      Outcome o;
      for (uint32_t seed = 2000; seed < 2020; ++seed) {
        HardFrame f = MakeHardFrame(kind, seed);
        Pixels pixels(f.rgba.begin(), f.rgba.end());
        auto r = parser.Decode(&pixels, f.width, f.height);
        if (r && r->Value() == f.text) {
          ++o.read;
          if (r->Type() != "QRCode") o.types.append(" ").append(r->Type());
        } else {
          o.missed.append(" ").append(std::to_string(seed));
        }
      }
      return o;
    }));
  for (size_t i = 0; i < kHardKinds.size(); ++i) {
    const Outcome o = outcomes[i].get();
    const HardKind kind = kHardKinds[i];
    EXPECT_GE(o.read, floors.at(kind)) << HardKindName(kind) << ": missed" << o.missed;
    EXPECT_EQ(o.types, "") << HardKindName(kind);
  }
}

TEST(HardFrames, AreTheSameForTheSameSeed) {
  for (HardKind kind : {HardKind::Finger, HardKind::Glare, HardKind::BoxColours, HardKind::Video}) {
    HardFrame a = MakeHardFrame(kind, 7), b = MakeHardFrame(kind, 7);
    EXPECT_EQ(a.rgba, b.rgba) << HardKindName(kind);
    EXPECT_EQ(a.text, b.text) << HardKindName(kind);
    EXPECT_NE(a.rgba, MakeHardFrame(kind, 8).rgba) << HardKindName(kind);
  }
}
