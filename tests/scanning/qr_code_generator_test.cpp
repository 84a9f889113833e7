/*
 * Sends generated codes back through a scripted camera, the parser and the reader, then checks
 * that the overlay makes its picture once and keeps it while being switched off and on.
 */
#include "scanning/qr_code_generator.h"

#include "scanning/custom_input_camera.h"
#include "scanning/reader/qr_code_reader.h"
#include "scanning/reader/qr_parser.h"
#include "scanning/screen_fixture.h"

TEST_F(ScreenTest, GeneratedCodesReadBackThroughTheReader) {
  QRCodeGenerator generator;
  // One element per pixel, also when the sides differ: 100 x 50 = 5000.
  EXPECT_EQ(QRCodeGenerator::Encode("test", 100, 50).size(), 5000u);
  // The second text has characters outside ASCII, so its UTF-8 bytes must survive encoding and
  // decoding unchanged.
  for (std::string text : {"QV24451MR3", "¡Dilema de prueba!", "test"}) {
    QRImage image = generator.generateQR(text);
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 256);
    ASSERT_EQ(image.pixels.size(), 256u * 256u);
    ScriptedDeviceCamera cam;
    cam.capture->Show(ScriptedCamera::Frame{image.pixels, 256, 256});
    cam.capture->Play();
    QRCodeReader reader(std::make_shared<QRParser>(), cam.camera);
    std::string value;
    reader.Scan([&](const std::string&, const std::string& v) { value = v; });
    // Scan only hands over the callback; the reader works from Update, so it is called on each
    // step until a value arrives.
    ASSERT_TRUE(rt.StepUntil([&] {
      reader.Update();
      return !value.empty();
    }));
    EXPECT_EQ(value, text);
  }
}

TEST_F(ScreenTest, OverlayKeepsOneImageOfTestWhileActive) {
  nlohmann::json canvas = {
      {"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {Prefab("scanner_qr_generator")}}};
  auto roots = Spawn({{"objects", {canvas}}});
  ASSERT_EQ(roots.size(), 1u);
  Object* gen = roots[0]->FindChild("QRCodeGeneratorOverlay");
  ASSERT_TRUE(gen);
  EXPECT_FALSE(gen->ActiveInHierarchy());
  gen->SetActive(true);
  rt.Step();
  auto* g = gen->GetComponent<QRCodeGenerator>();
  ASSERT_TRUE(g->overlay);
  EXPECT_EQ(g->overlay->TextureWidth(), 256);
  EXPECT_EQ(g->overlay->size, (Vec2{256, 256}));
  // 128 is half the 256 px side, so the position is that of the centre: x = -212, y = 68.
  EXPECT_EQ(g->overlay->object().transform.position, (Vec3{300 + 128 - 640, 300 + 128 - 360, 0}));
  uint64_t version = g->overlay->Version();
  gen->SetActive(false);
  gen->SetActive(true);
  rt.Step(3);
  EXPECT_EQ(g->overlay->Version(), version);  // the same image, not a new one per pass
  EXPECT_EQ(gen->children().size(), 1u);
  EXPECT_TRUE(ClickObject(g->overlay->object()));  // a button that does nothing

  // The hook is static and may be left over from elsewhere; clearing it proves that SetCustomInput
  // installs one.
  UiInputDispatcher::customInput = nullptr;
  CustomInputCamera::SetCustomInput();
  ASSERT_TRUE(UiInputDispatcher::customInput);
  UiInputDispatcher::customInput();
}
