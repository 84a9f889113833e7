/*
 * Checks that QRParser gives no result for a missing, empty or wrongly sized pixel buffer, and how
 * camera options become decoder options.
 */
#include "scanning/reader/qr_parser.h"

#include <gtest/gtest.h>

#include "scanning/reader/reader_fixture.h"

TEST(QRParser, RefusesMissingOrMismatchedFrames) {
  QRParser parser;
  auto f = CodeFrame("QVSITU0007");
  EXPECT_FALSE(parser.Decode(nullptr, 640, 480));
  Pixels empty;
  EXPECT_FALSE(parser.Decode(&empty, 640, 480));
  EXPECT_FALSE(parser.Decode(&f.pixels, 0, 480));
  EXPECT_FALSE(parser.Decode(&f.pixels, 640, 0));
  // 640 x 481 needs 307,840 pixels and the frame has 307,200, so a decode would read past its end.
  EXPECT_FALSE(parser.Decode(&f.pixels, 640, 481));  // larger than the frame
  auto r = parser.Decode(&f.pixels, 640, 480);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Type(), "QRCode");
  EXPECT_EQ(r->Value(), "QVSITU0007");
  EXPECT_EQ(r->ToString(), "[Result QRCode:QVSITU0007]");
}

TEST(QRParser, OptionsMapToDecoderPasses) {
  auto o = DeviceCameraOptions::Default();
  auto d = QRParser::DecoderOptions(o);
  EXPECT_FALSE(d.tryRotate || d.tryInverted || d.tryHarder || d.qrOnly);
  // The four extra passes are on by default; the three options below leave them alone.
  EXPECT_TRUE(d.histogramPass && d.fixedThresholdPass && d.localContrastPass && d.sharpenedPass);
  o.ParserAutoRotate = o.ParserTryInverted = o.ParserTryHarder = true;
  d = QRParser::DecoderOptions(o);
  EXPECT_TRUE(d.tryRotate && d.tryInverted && d.tryHarder);
}
