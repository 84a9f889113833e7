// The SDL renderer and input, drawn offscreen (dummy video driver, software renderer).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <SDL.h>
#include <SDL_image.h>

#include "app/input.h"
#include "app/renderer.h"
#include "app/sdl_session.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/translation.h"
#include "platform/device/desktop/desktop_device.h"
#include "support/runtime.h"
#include "toolkit/button.h"
#include "toolkit/click_area.h"
#include "toolkit/components.h"
#include "toolkit/font_files.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/mesh.h"
#include "toolkit/slider.h"
#include "toolkit/sprite.h"
#include "toolkit/text_input.h"

namespace fs = std::filesystem;

// Declared outside the unnamed namespace, since inside it this would name a different function,
// local to this file, and fail to link.
void RegisterUiComponents();

namespace {

// Plain ints, so that subtracting two channels can go below zero without wrapping.
struct Rgba {
  int r, g, b, a;
};

// Reads a picture file back as pixels for the tests to probe. It owns its surface and frees it at
// the end.
class Png {
 public:
  explicit Png(const fs::path& file) {
    // A file that cannot be read gives null, which leaves surface_ null and ok() false.
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (loaded) {
      // RGBA32 puts the bytes in the order r, g, b, a on any machine, which is what At() reads.
      surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~Png() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  // To be asserted before the size or a pixel is read, since those use the surface without
  // checking it.
  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  // x and y must lie inside the picture. Rows are stepped by the pitch, which may be wider than
  // four bytes per pixel.
  Rgba At(int x, int y) const {
    auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

::testing::AssertionResult Near(Rgba got, Rgba want, int tolerance = 6) {
  // Alpha is not compared, so the fourth number of an expected colour has no effect. The tolerance
  // is per channel: with 6, a red of 250 is matched by 244 but not by 243.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                       << "," << want.g << "," << want.b << ")";
}

// Gives each test a new engine, SDL session, renderer and scratch folder. Tests spawn a scene from
// JSON, draw it with Shot() and probe pixels. Scene positions count from the canvas centre with y
// downwards, so on the 1280×720 canvas the point (-300, -100) is pixel (340, 260).
class RendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The environment variable and the macro share a name; the compiled-in folder is used only
    // when the variable is absent.
    if (!std::getenv("QB_ASSETS_DIR")) Assets::SetRoot(QB_ASSETS_DIR);
    // The component types must be registered before a scene names them in its JSON, hence once
    // before the first test.
    RegisterToolkitComponents();
    RegisterUiComponents();
  }
  void SetUp() override {
    session = std::make_unique<SdlSession>();
    // The renderer is built on the session's SDL renderer, so the session comes first here and
    // goes last in TearDown.
    renderer = std::make_unique<Renderer>(session->renderer());
    // The process id keeps test processes running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("qb_render_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The focused field is static state shared by the tests, so it is cleared before this test's
    // scene goes away.
    TextInput::Unfocus();
    renderer.reset();
    session.reset();
    fs::remove_all(dir);
  }

  template <class T>
  T* Get(const std::string& path) {
    // Gives null both for an unknown path and for an object without that component. The pointer
    // belongs to the scene and must not be deleted.
    Object* o = rt.engine.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Draws a frame and reads it back through a PNG file, as a screenshot would be.
  std::unique_ptr<Png> Shot(const std::string& name = "shot.png") {
    // Goes through the real draw and save path, so the renderer's counters and the toasts move on
    // as with any other frame.
    renderer->Draw(rt.engine);
    EXPECT_TRUE(renderer->SaveScreenshot((dir / name).string()));
    return std::make_unique<Png>(dir / name);
  }

  // Members are destroyed in reverse order, so the engine, declared first, outlives the renderer
  // that draws it.
  TestRuntime rt;
  std::unique_ptr<SdlSession> session;
  std::unique_ptr<Renderer> renderer;
  fs::path dir;
};

// Probes one pixel for each kind of drawing, at the places worked out from the scene's positions.
TEST_F(RendererTest, DrawsCanvasSpriteLabelAndImageIntoTheScreenshot) {
  ASSERT_TRUE(session->offscreen());
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#141820"}], "children": [
      {"name": "Box", "position": [-300, -100, 0],
       "components": [{"type": "Sprite", "size": [200, 120], "color": "#e65c2e", "cornerRadius": 16}]},
      {"name": "Title", "position": [0, -250, 0],
       "components": [{"type": "Label", "text": "¡Código encontrado!", "fontSize": 48, "bold": true,
                       "size": [900, 80], "color": "#ffffff"}]},
      {"name": "Photo", "position": [300, 100, 0], "components": [{"type": "Image", "size": [160, 160]}]},
      {"name": "Hidden", "active": false, "position": [0, 200, 0],
       "components": [{"type": "Sprite", "size": [100, 100], "color": "#00ff00"}]}]})");
  // 4×4 pixels of four bytes, 64 in all, which the component stretches over its 160×160 box.
  std::vector<uint8_t> blue(4 * 4 * 4);
  for (size_t i = 0; i < blue.size(); i += 4) {
    blue[i] = 40;
    blue[i + 1] = 90;
    blue[i + 2] = 230;
    blue[i + 3] = 255;
  }
  Get<Image>("Canvas/Photo")->SetPixels(4, 4, blue);

  auto png = Shot();
  ASSERT_TRUE(png->ok());
  ASSERT_EQ(png->width(), 1280);
  ASSERT_EQ(png->height(), 720);
  EXPECT_TRUE(Near(png->At(5, 5), {0x14, 0x18, 0x20, 255})) << "canvas background";
  EXPECT_TRUE(Near(png->At(340, 260), {0xe6, 0x5c, 0x2e, 255})) << "sprite centre";
  // The sprite is 200 wide, so 95 left of its centre is 5 pixels inside the edge, at mid-height
  // where the rounding does not reach.
  EXPECT_TRUE(Near(png->At(340 - 95, 260), {0xe6, 0x5c, 0x2e, 255})) << "sprite edge, away from the corners";
  // This pixel is (241, 201) and the corner's circle is centred on (256, 216) with radius 16. The
  // distance is about 21, so the background must show.
  EXPECT_TRUE(Near(png->At(340 - 99, 260 - 59), {0x14, 0x18, 0x20, 255})) << "rounded corner is cut";
  EXPECT_TRUE(Near(png->At(340 - 110, 260), {0x14, 0x18, 0x20, 255})) << "outside the sprite";
  EXPECT_TRUE(Near(png->At(940, 460), {40, 90, 230, 255})) << "image";
  EXPECT_TRUE(Near(png->At(640, 560), {0x14, 0x18, 0x20, 255})) << "an inactive object is not drawn";
  // The title's exact shapes depend on the font, so bright pixels are counted over the 60 rows
  // around its centre, row 110.
  int bright = 0;
  for (int y = 80; y < 140; ++y)
    for (int x = 200; x < 1080; ++x)
      if (png->At(x, y).r > 200 && png->At(x, y).g > 200) ++bright;
  EXPECT_GT(bright, 1500) << "the title's text";
}

// Two ways of reading the same picture: a texture rectangle that runs past 1, and a negative x
// scale.
TEST_F(RendererTest, ImageRepeatsOutsideTheUnitRectangleAndMirrorsOnNegativeScale) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Wrapped", "position": [-300, 0, 0], "components": [{"type": "Image", "size": [200, 100],
                                                                  "uvRect": [0.5, 0, 1, 1]}]},
      {"name": "Mirrored", "position": [300, 0, 0], "scale": [-1, 1, 1],
       "components": [{"type": "Image", "size": [200, 100], "opaque": false}]}]})");
  // 16×8: the left half red, the right half blue.
  std::vector<uint8_t> redBlue(16 * 8 * 4);
  // i % 16 is the column, so each row starts with eight red pixels and ends with eight blue ones.
  for (int i = 0; i < 16 * 8; ++i) {
    bool left = i % 16 < 8;
    redBlue[i * 4] = left ? 255 : 0;
    redBlue[i * 4 + 2] = left ? 0 : 255;
    redBlue[i * 4 + 3] = 255;
  }
  Get<Image>("Canvas/Wrapped")->SetPixels(16, 8, redBlue);
  Get<Image>("Canvas/Mirrored")->SetPixels(16, 8, redBlue);
  auto png = Shot();
  ASSERT_TRUE(png->ok());
  // Wrapped: u from 0.5 to 1.5, so the left half shows blue and the right half red.
  EXPECT_TRUE(Near(png->At(640 - 300 - 50, 360), {0, 0, 255, 255}));
  // This point is 150 of 200 pixels along, so u is 0.5 + 0.75 = 1.25, which wraps round to 0.25 in
  // the red half.
  EXPECT_TRUE(Near(png->At(640 - 300 + 50, 360), {255, 0, 0, 255}));
  // Mirrored: red on the right.
  EXPECT_TRUE(Near(png->At(640 + 300 - 50, 360), {0, 0, 255, 255}));
  // Unmirrored, this side would be blue.
  EXPECT_TRUE(Near(png->At(640 + 300 + 50, 360), {255, 0, 0, 255}));
}

// The bar carries no alpha of its own, so the grey can only come from its parent panel.
TEST_F(RendererTest, PanelAlphaFadesChildrenAndFillAmountCutsFromTheLeft) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}], "children": [
      {"name": "Group", "components": [{"type": "Panel", "alpha": 0.5}], "children": [
        {"name": "Bar", "components": [{"type": "Sprite", "size": [400, 40], "color": "#ffffff",
                                        "fillAmount": 0.25}]}]}]})");
  auto png = Shot();
  ASSERT_TRUE(png->ok());
  // White at half alpha over black is about 128. The bar starts at x 440 and a quarter of its 400
  // pixels ends at 540, so 490 is filled and the 590 probed next is not.
  EXPECT_TRUE(Near(png->At(640 - 150, 360), {128, 128, 128, 255}, 8)) << "half-faded white";
  EXPECT_TRUE(Near(png->At(640 - 50, 360), {0, 0, 0, 255})) << "beyond a quarter of the bar";
}

// A fill of 0.375 is 135 degrees. The probes lie about 8, 90 and 124 degrees clockwise from the
// top, which are filled, then about 158, 270 and 352, which are not. Each is within the circle's
// radius of 200, so a black pixel comes from the fill and not from the shape.
TEST_F(RendererTest, ARadialFillSweepsClockwiseFromTwelveOClock) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}], "children": [
      {"name": "Ring", "components": [{"type": "Sprite", "spriteName": "circle", "size": [400, 400],
                                       "color": "#ffffff", "radial": true, "fillAmount": 0.375}]}]})");
  auto png = Shot();
  ASSERT_TRUE(png->ok());
  // Three eighths of a turn: up to half-past four on a clock face.
  EXPECT_TRUE(Near(png->At(640 + 20, 360 - 150), {255, 255, 255, 255})) << "just after twelve";
  EXPECT_TRUE(Near(png->At(640 + 150, 360), {255, 255, 255, 255})) << "three o'clock";
  EXPECT_TRUE(Near(png->At(640 + 120, 360 + 80), {255, 255, 255, 255})) << "before half-past four";
  EXPECT_TRUE(Near(png->At(640 + 60, 360 + 150), {0, 0, 0, 255})) << "after it";
  EXPECT_TRUE(Near(png->At(640 - 150, 360), {0, 0, 0, 255})) << "nine o'clock";
  EXPECT_TRUE(Near(png->At(640 - 20, 360 - 150), {0, 0, 0, 255})) << "just before twelve";
}

TEST_F(RendererTest, SmallerWindowScalesTheCanvasLetterboxedWithoutSeamsBetweenSlices) {
  // The fixture's own pair is taken down first, renderer before session, and then rebuilt with
  // another window size.
  renderer.reset();
  session.reset();
  SdlSessionOptions options;
  options.width = 1000;
  options.height = 800;
  session = std::make_unique<SdlSession>(options);
  renderer = std::make_unique<Renderer>(session->renderer());
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}], "children": [
      {"name": "Button", "position": [-420, 60, 0],
       "components": [{"type": "Sprite", "spriteName": "button", "size": [220, 72], "color": "#ffffff"}]},
      {"name": "Pill", "position": [300, 150, 0],
       "components": [{"type": "Sprite", "size": [440, 40], "color": "#ffffff", "cornerRadius": 20}]}]})");
  auto png = Shot();
  ASSERT_TRUE(png->ok());
  ASSERT_EQ(png->width(), 1000);
  // The scale is the smaller of 1000/1280 and 800/720, that is 0.78125, and 720 times that is
  // 562.5. The screenshot holds the canvas without the bars around it.
  ASSERT_EQ(png->height(), 562) << "1280×720 scaled to the window's width";
  const float k = 1000.0f / 1280;
  // Dark pixels along a row inside a white box (canvas coordinates), away from its rounded ends.
  auto dark = [&](float centreX, float y, float halfWidth) {
    // For the button's middle row, centreX -420, y 60 and halfWidth 110 give row 328 and columns
    // 104 to 239.
    int n = 0;
    int py = static_cast<int>((360 + y) * k);
    // The 24 canvas pixels skipped at each end are more than the pill's corner radius of 20.
    for (int x = static_cast<int>((640 + centreX - halfWidth + 24) * k); x < (640 + centreX + halfWidth - 24) * k; ++x)
      n += png->At(x, py).r < 200;
    return n;
  };
  // A fractional scale puts the edges of the slices between pixels, where rounding could leave a
  // dark line. Rows near the top, middle and bottom cross different slices; the pill is only 40
  // high, so its offsets are halved.
  for (float dy : {-20.0f, 0.0f, 20.0f}) {
    EXPECT_EQ(dark(-420, 60 + dy, 110), 0) << "the button's slices meet, row " << dy;
    EXPECT_EQ(dark(300, 150 + dy / 2, 220), 0) << "the pill's slices meet, row " << dy / 2;
  }
}

TEST_F(RendererTest, TextIsRasterisedAtTheWindowsScale) {
  // The renderer uses the session, so it has to go first.
  renderer.reset();
  session.reset();
  SdlSessionOptions options;
  options.width = 2560;  // the canvas drawn twice as large
  options.height = 1440;
  session = std::make_unique<SdlSession>(options);
  renderer = std::make_unique<Renderer>(session->renderer());
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}], "children": [
      {"name": "L", "components": [{"type": "Label", "text": "I", "fontSize": 60, "bold": true, "size": [200, 100],
                                    "color": "#ffffff"}]}]})");
  auto png = Shot();
  ASSERT_TRUE(png->ok());
  ASSERT_EQ(png->width(), 2560);
  // Across the letter's stem: sharp edges, as text drawn at 120 px has, not the soft ramps of
  // 60-px text scaled up.
  int grey = 0, white = 0;
  // A 200-pixel stretch of the middle row, which crosses the upright of the "I" in the centre of
  // the picture.
  for (int x = 1280 - 100; x < 1280 + 100; ++x) {
    int v = png->At(x, 720).r;
    // The comparisons add 0 or 1. The stem has two edges, so a limit of four grey pixels allows
    // two for each.
    grey += v > 40 && v < 215;
    white += v >= 215;
  }
  // Without this, a blank picture would pass the limit on grey pixels.
  EXPECT_GT(white, 10) << "the stem is there";
  EXPECT_LE(grey, 4);
}

TEST_F(RendererTest, MissingSpriteDrawsAPlainBoxAndWarnsOnce) {
  // Must exist before the first draw, which is when the missing sprite is noticed.
  LogCapture log;
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "A", "components": [{"type": "Sprite", "spriteName": "no_such_sprite", "size": [100, 100],
                                    "color": "#20c040"}]}]})");
  auto png = Shot();
  // A second frame meets the same missing sprite, and the count of 1 shows that the failure is
  // remembered rather than reported on each frame.
  Shot("again.png");
  ASSERT_TRUE(png->ok());
  // The box keeps the sprite's own colour, so a missing picture still leaves something visible of
  // the right size.
  EXPECT_TRUE(Near(png->At(640, 360), {0x20, 0xc0, 0x40, 255}));
  EXPECT_EQ(log.Count("Sprite not found: no_such_sprite"), 1);
}

TEST_F(RendererTest, TexturedMeshTrianglesSampleTheirSpriteUnderThePlainOnes) {
  // A 2×1 sprite, red then blue, in assets of the test's own.
  fs::create_directories(dir / "assets/sprites");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(s);
  // One row of two pixels, four bytes each, as the surface's format lays them out.
  const Uint8 pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
  std::memcpy(s->pixels, pixels, sizeof pixels);
  ASSERT_EQ(IMG_SavePNG(s, (dir / "assets/sprites/red_blue.png").c_str()), 0);
  SDL_FreeSurface(s);
  // The assets folder is shared by the whole process, so the old one is kept to be put back at the
  // end.
  const fs::path previous = Assets::Root();
  Assets::SetRoot(dir / "assets");

  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}], "children": [
      {"name": "M", "components": [{"type": "Mesh", "size": [400, 400]}]}]})");
  auto* mesh = Get<Mesh>("Canvas/M");
  const Color white{1, 1, 1, 1}, green{0, 1, 0, 1};
  // Each vertex is a position from the mesh's centre, a colour and a texture coordinate. The first
  // four are the corners of a 400×200 box, the last three a small green triangle inside its right
  // half.
  mesh->vertices = {{{-200, -100}, white, {0, 0}}, {{200, -100}, white, {1, 0}}, {{200, 100}, white, {1, 1}},
                    {{-200, 100}, white, {0, 1}},  {{150, -20}, green, {}},      {{190, -20}, green, {}},
                    {{170, 20}, green, {}}};
  // Indices into the one vertex list: two triangles cover the box, while the plain list uses
  // vertices 4 to 6.
  mesh->texturedIndices = {0, 1, 2, 0, 2, 3};
  mesh->indices = {4, 5, 6};
  mesh->texture = "red_blue";
  auto png = Shot();
  ASSERT_TRUE(png->ok());
  // 50 of 400 pixels along gives u 0.125, in the red half; the next probe, at 310, gives about
  // 0.78, in the blue half. The wide tolerance leaves room for smoothing between the two stretched
  // pixels.
  EXPECT_TRUE(Near(png->At(640 - 150, 360), {255, 0, 0, 255}, 40)) << "the texture's left half";
  EXPECT_TRUE(Near(png->At(640 + 110, 360 + 60), {0, 0, 255, 255}, 40)) << "its right half";
  // The texture is blue at this spot, so green shows that the plain triangles are drawn after the
  // textured ones.
  EXPECT_TRUE(Near(png->At(640 + 170, 360), {0, 255, 0, 255})) << "plain triangles draw over it";

  mesh->texture = "no_such_texture";
  auto missing = Shot("missing.png");
  // The textured triangles are still drawn when their picture is missing, with the white of their
  // vertices.
  EXPECT_TRUE(Near(missing->At(640 - 150, 360), {255, 255, 255, 255})) << "without its texture, the vertex colour";
  // Later tests read the packaged assets again.
  Assets::SetRoot(previous);
}

// Follows the renderer's counters, which add up over frames, so each step is judged by how far
// they moved.
TEST_F(RendererTest, UnchangedFrameReusesLabelTexturesAndImageUploadsFollowTheVersion) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "A", "components": [{"type": "Label", "text": "Cuenta atrás", "size": [400, 60]}]},
      {"name": "B", "position": [0, 100, 0], "components": [{"type": "Label", "text": "Dilema", "size": [400, 60]}]},
      {"name": "P", "position": [0, 200, 0], "components": [{"type": "Image", "size": [64, 64]}]}]})");
  const uint8_t px[] = {1, 2, 3, 255};
  Get<Image>("Canvas/P")->SetPixels(1, 1, px);
  renderer->Draw(rt.engine);
  // Kept as a copy, because the next frame changes the renderer's own counters.
  auto first = renderer->stats();
  EXPECT_EQ(first.labelRenders, 2u);
  EXPECT_EQ(first.imageUploads, 1u);
  renderer->Draw(rt.engine);
  EXPECT_EQ(renderer->stats().labelRenders, 2u) << "nothing changed, nothing rendered";
  // Both labels were found in the cache, one hit each.
  EXPECT_EQ(renderer->stats().labelHits, first.labelHits + 2);
  EXPECT_EQ(renderer->stats().imageUploads, 1u);

  Get<Label>("Canvas/A")->color = {1, 0, 0, 1};  // a colour change tints the cached text
  Get<Label>("Canvas/B")->SetText("Reto");
  // Marks the image as changed without altering its pixels: uploads follow the version number, not
  // a comparison of contents.
  Get<Image>("Canvas/P")->Touch();
  renderer->Draw(rt.engine);
  // One more than before, for the new text of B; the recoloured A is not rendered again.
  EXPECT_EQ(renderer->stats().labelRenders, 3u);
  EXPECT_EQ(renderer->stats().imageUploads, 2u);

  // Released textures are the ones the last frame did not draw.
  rt.engine.Find("Canvas/A")->SetActive(false);
  // The release goes by what the last frame drew, so a frame without A has to be drawn before it.
  renderer->Draw(rt.engine);
  renderer->ReleaseUnusedTextures();
  rt.engine.Find("Canvas/A")->SetActive(true);
  renderer->Draw(rt.engine);
  // B and the image were on that last frame and kept their textures, so the count goes from 3 to 4
  // for A alone and the uploads stay at 2.
  EXPECT_EQ(renderer->stats().labelRenders, 4u) << "only the hidden label is made again";
  EXPECT_EQ(renderer->stats().imageUploads, 2u);
}

// Prepare() does the work for hidden objects ahead of time, and the counters show whether the
// frame that reveals them still has any left.
TEST_F(RendererTest, PreparedHiddenLabelsAndSpritesAreNotMadeByTheFrameThatShowsThem) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Shown", "components": [{"type": "Label", "text": "Jugar", "size": [400, 60]}]},
      {"name": "Panel", "active": false, "children": [
        {"name": "Title", "components": [{"type": "Label", "text": "Situación", "size": [400, 60], "wrap": true}]},
        {"name": "Icon", "components": [{"type": "Sprite", "spriteName": "logo_mark", "size": [64, 64]}]}]}]})");
  renderer->Draw(rt.engine);
  const auto drawn = renderer->stats();
  // Only the visible label; the inactive panel's title costs nothing in an ordinary draw.
  EXPECT_EQ(drawn.labelRenders, 1u);

  // A budget of nothing makes nothing and says so; a real one makes the hidden panel's texts and
  // sprites, and a second call has nothing left to do.
  EXPECT_FALSE(renderer->Prepare(rt.engine, 0));
  // True means that nothing is left to prepare, so a caller can go on calling with a small budget
  // until it gets true.
  EXPECT_TRUE(renderer->Prepare(rt.engine, 1));
  const auto prepared = renderer->stats();
  EXPECT_EQ(prepared.labelRenders, 2u);
  // Measured from the earlier frame, since what that frame loaded is not part of this check.
  EXPECT_EQ(prepared.spriteLoads, drawn.spriteLoads + 1);
  EXPECT_TRUE(renderer->Prepare(rt.engine, 1));
  EXPECT_EQ(renderer->stats().labelRenders, 2u);

  rt.engine.Find("Canvas/Panel")->SetActive(true);
  renderer->Draw(rt.engine);
  EXPECT_EQ(renderer->stats().labelRenders, 2u) << "the frame that shows the panel makes no text";
  EXPECT_EQ(renderer->stats().spriteLoads, prepared.spriteLoads) << "nor reads a sprite";

  // What is prepared is the text the label shows now: a new text (a language switch) is made anew.
  rt.engine.Find("Canvas/Panel")->SetActive(false);
  // Changed while hidden, so the title prepared above no longer fits what the label will show.
  Get<Label>("Canvas/Panel/Title")->SetText("Situation");
  EXPECT_TRUE(renderer->Prepare(rt.engine, 1));
  EXPECT_EQ(renderer->stats().labelRenders, 3u);
  rt.engine.Find("Canvas/Panel")->SetActive(true);
  renderer->Draw(rt.engine);
  // The new text was made by Prepare(), not by this frame.
  EXPECT_EQ(renderer->stats().labelRenders, 3u);
}

// Sends presses, drags and SDL events through Input. The window is the size of the canvas here, so
// a position is simply the scene's offset added to (640, 360).
TEST_F(RendererTest, InputTurnsPressesKeysAndTextIntoClicksValuesAndBack) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Ok", "position": [-300, 0, 0],
       "components": [{"type": "Sprite", "size": [200, 80]}, {"type": "ClickArea"}, {"type": "Button"}]},
      {"name": "Other", "position": [300, 0, 0],
       "components": [{"type": "Sprite", "size": [200, 80]}, {"type": "ClickArea"}]},
      {"name": "Volume", "position": [0, 200, 0], "components": [{"type": "Slider", "size": [400, 40]}]},
      {"name": "Code", "position": [0, -200, 0],
       "components": [{"type": "TextInput", "size": [400, 60], "characterLimit": 10}, {"type": "ClickArea"}]},
      {"name": "Volver", "position": [540, -318, 0],
       "components": [{"type": "Sprite", "size": [170, 56]}, {"type": "ClickArea"}, {"type": "Button"},
                      {"type": "ReturnButton"}]}]})");
  Input input(rt.engine, *renderer);
  int clicks = 0, backs = 0;
  Get<Button>("Canvas/Ok")->OnClick.AddListener([&] { ++clicks; });
  Get<Button>("Canvas/Volver")->OnClick.AddListener([&] { ++backs; });

  input.Press(640 - 300, 360);
  // Released away from the press point but still inside the 200×80 button, so it counts as a click
  // and the clicked object is returned.
  EXPECT_EQ(input.Release(640 - 300 + 50, 360 + 20), rt.engine.Find("Canvas/Ok"));
  input.Press(640 - 300, 360);
  EXPECT_EQ(input.Release(640 + 300, 360), nullptr) << "pressed on one button, released on another";
  // Covers both gestures: the first one clicked, the second did not.
  EXPECT_EQ(clicks, 1);

  std::vector<float> released;
  Get<Slider>("Canvas/Volume")->OnReleased.AddListener([&](const float& v) { released.push_back(v); });
  // The track is 400 wide around x 640, so it starts at 440, and 740 is 300/400 = 0.75 of the way.
  // A press sets the value at once, before any drag.
  input.Press(640 + 100, 560);  // three quarters along the track
  EXPECT_FLOAT_EQ(Get<Slider>("Canvas/Volume")->value(), 0.75f);
  // x 240 lies left of the track's start, and the slider goes on following the pointer that
  // pressed it.
  input.Drag(640 - 400, 560);  // dragged past the start: clamped
  EXPECT_TRUE(released.empty()) << "still held";
  input.Release(640 - 400, 560);
  EXPECT_FLOAT_EQ(Get<Slider>("Canvas/Volume")->value(), 0.0f);
  EXPECT_EQ(released, std::vector<float>{0.0f}) << "once, with the value it was let go at";
  // The slider's press and release did not reach the button.
  EXPECT_EQ(clicks, 1);

  // A tap on the field gives it the focus, which the typed text and keys below depend on.
  input.Press(640, 160);
  input.Release(640, 160);
  auto* code = Get<TextInput>("Canvas/Code");
  ASSERT_EQ(TextInput::Focused(), code);
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The text arrives as UTF-8, in which "Ñ" takes two bytes.
  SDL_strlcpy(e.text.text, "ÑA12", sizeof(e.text.text));
  input.Handle(e);
  // An SDL event is a union, so it is cleared before being reused as another kind; otherwise bytes
  // of the text would be read as key data.
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_BACKSPACE;
  input.Handle(e);
  EXPECT_EQ(code->value(), "ÑA1");
  std::string submitted;
  code->OnSubmit.AddListener([&](const std::string& v) { submitted = v; });
  // Still the key-down event from before, with just the key replaced.
  e.key.keysym.sym = SDLK_RETURN;
  input.Handle(e);
  EXPECT_EQ(submitted, "ÑA1");
  e.key.keysym.sym = SDLK_ESCAPE;
  input.Handle(e);
  // Escape reaches the Button on the object that carries ReturnButton, so listeners of the
  // on-screen button run for the key as well.
  EXPECT_EQ(backs, 1);

  e = {};
  e.type = SDL_QUIT;
  input.Handle(e);
  // Closing the window only raises a request on the engine, so the test goes on running.
  EXPECT_TRUE(rt.engine.QuitRequested());
}

TEST_F(RendererTest, ToastsShowInTurnForTheirTimeOverEverything) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}]})");
  // Both are asked for at once, and the second has to wait for the first to end.
  ShowToast("Copiado al portapapeles", 2);
  ShowToast("Otra vez", 1);
  auto png = Shot();
  ASSERT_TRUE(png->ok());
  EXPECT_EQ(renderer->CurrentToast(), "Copiado al portapapeles");
  // Pixels brighter than 200 are counted in a band near the bottom, since the exact letters depend
  // on the font.
  int bright = 0;
  for (int y = 590; y < 660; ++y)
    for (int x = 400; x < 880; ++x) bright += png->At(x, y).r > 200;
  EXPECT_GT(bright, 300) << "the toast's text at the bottom centre";
  // Moves the test's clock, with no real waiting. After 2.5 seconds the first toast's 2 are over.
  // The second is on screen although its single second has passed since it was requested, so its
  // time does not run from the request.
  rt.clock.Advance(2.5);
  renderer->Draw(rt.engine);
  EXPECT_EQ(renderer->CurrentToast(), "Otra vez");
  // More than the second toast's one second, and the queue is then empty.
  rt.clock.Advance(1.5);
  renderer->Draw(rt.engine);
  EXPECT_EQ(renderer->CurrentToast(), "");
}

// The device knows neither the engine nor the renderer; it reaches them through the two callbacks
// set here.
TEST_F(RendererTest, DesktopDeviceCountsVibrationsAndHandsReleaseToTheRenderer) {
  DesktopDevice device;
  device.quit = [this] { rt.engine.RequestQuit(); };
  int releases = 0;
  device.releaseUnusedAssets = [&] { ++releases; };
  device.Vibrate();
  device.Vibrate();
  device.ReleaseUnusedAssets();
  device.SetNeverSleep(true);
  EXPECT_EQ(device.vibrations(), 2);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(device.neverSleep());
  // Staying awake is done through SDL's screen saver switch, which is read back directly to show
  // that the device really changed it.
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  device.SetNeverSleep(false);
  // Also puts the switch back as it was for the tests that follow.
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  EXPECT_TRUE(device.HasCameraPermission());
  device.Quit();
  EXPECT_TRUE(rt.engine.QuitRequested());
}

}  // namespace

TEST_F(RendererTest, ButtonsShowWhenHeldAndWhenOff) {
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}], "children": [
      {"name": "Ok", "position": [-300, 0, 0], "components": [
        {"type": "Sprite", "size": [200, 100], "color": "#f0a020"}, {"type": "ClickArea"}, {"type": "Button"}]},
      {"name": "Off", "position": [300, 0, 0], "components": [
        {"type": "Sprite", "size": [200, 100], "color": "#f0a020"}, {"type": "ClickArea"}, {"type": "Button"}]}]})");
  rt.Step();
  Input input(rt.engine, *renderer);
  auto normal = Shot("normal.png");
  // The normal colour, kept as the reference for the held and the disabled look.
  Rgba up = normal->At(340, 360);
  EXPECT_TRUE(Near(up, {0xf0, 0xa0, 0x20, 255}));

  input.Press(340, 360);
  EXPECT_TRUE(Get<ClickArea>("Canvas/Ok")->pressed);
  auto held = Shot("held.png");
  Rgba down = held->At(340, 360);
  // At least 20 levels of red are lost, well beyond what rounding could cause.
  EXPECT_LT(down.r, up.r - 20) << "a held button is darker";
  // The button is 100 high, so its top edge is at y 310 and this pixel, at 312, is normally
  // orange. Black here means that the whole face has moved down.
  EXPECT_TRUE(Near(held->At(340, 360 - 48), {0, 0, 0, 255})) << "and sinks a little, its top edge moving down";
  EXPECT_EQ(input.Release(340, 360), rt.engine.Find("Canvas/Ok"));
  EXPECT_FALSE(Get<ClickArea>("Canvas/Ok")->pressed);
  // Press and release elsewhere, to check that the held state is cleared even when no click
  // results.
  input.Press(340, 360);
  input.Release(940, 360);  // a swipe off the button lets it go too
  EXPECT_FALSE(Get<ClickArea>("Canvas/Ok")->pressed);

  // Disabling the click area, not the sprite, is what changes how the button is drawn.
  Get<ClickArea>("Canvas/Off")->SetEnabled(false);
  auto off = Shot("off.png");
  Rgba grey = off->At(940, 360);
  // Loss of colour is measured as the gap between red and blue: it is 240 - 32 = 208 on the normal
  // button, so it must fall below 104.
  EXPECT_LT(std::abs(grey.r - grey.b), std::abs(up.r - up.b) / 2) << "an off button loses its colour";
  // The normal channels add up to 432; the faded button on black must give less.
  EXPECT_LT(grey.r + grey.g + grey.b, up.r + up.g + up.b) << "and fades";
  EXPECT_TRUE(Near(off->At(340, 360), up)) << "the other button is untouched";
}

TEST_F(RendererTest, AHeldButtonUsesItsPressedSpriteWhenThereIsOne) {
  // A sprite folder of our own: "key" and its "key_pressed" variant in two plain colours.
  fs::path assets = dir / "assets";
  fs::create_directories(assets / "sprites");
  // Writes an 8×8 picture of a single colour, so any pixel of the button tells which file was
  // drawn.
  auto plain = [&](const std::string& name, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    IMG_SavePNG(s, (assets / "sprites" / (name + ".png")).string().c_str());
    SDL_FreeSurface(s);
  };
  plain("key", 250, 250, 250);
  plain("key_pressed", 20, 200, 20);
  auto previous = Assets::Root();
  // Set before the new renderer is made, which starts without any sprites loaded from the earlier
  // folder.
  Assets::SetRoot(assets);
  renderer = std::make_unique<Renderer>(session->renderer());
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}], "children": [
      {"name": "Key", "components": [
        {"type": "Sprite", "spriteName": "key", "size": [200, 100]}, {"type": "ClickArea"}, {"type": "Button"}]}]})");
  rt.Step();
  Input input(rt.engine, *renderer);
  EXPECT_TRUE(Near(Shot("key.png")->At(640, 360), {250, 250, 250, 255}));
  input.Press(640, 360);
  // The file's own green, within the usual tolerance: a held button with a pressed picture is not
  // darkened on top of it. The scene names only "key"; the variant is found by its suffix.
  EXPECT_TRUE(Near(Shot("key_held.png")->At(640, 360), {20, 200, 20, 255}));
  // The assets folder is process-wide, so it must not keep pointing into a folder that TearDown
  // deletes.
  Assets::SetRoot(previous);
}

TEST_F(RendererTest, DisplayLabelsUseTheTitleFace) {
  ASSERT_NE(FontFile(FontFace::Display), "");
  // If both faces came from the same file, the title face would have fallen back to the body one,
  // and the note printed on failure tells why.
  EXPECT_NE(FontFile(FontFace::Display), FontFile(FontFace::BodyBold)) << FontFallbackNote(FontFace::Display);
  // An empty note means that the face was found without a fallback.
  EXPECT_EQ(FontFallbackNote(FontFace::Body), "");
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}], "children": [
      {"name": "Body", "position": [0, -100, 0], "components": [
        {"type": "Label", "text": "Quimbaro 30", "fontSize": 60, "bold": true, "size": [1200, 100], "color": "#ffffff"}]},
      {"name": "Title", "position": [0, 100, 0], "components": [
        {"type": "Label", "text": "Quimbaro 30", "fontSize": 60, "bold": true, "font": "display",
         "size": [1200, 100], "color": "#ffffff"}]}]})");
  auto png = Shot();
  // The same text in two faces: their ink differs row by row.
  auto ink = [&](int top) {
    // One count of lit pixels for each of the 100 rows of a label's box.
    std::vector<int> rows;
    for (int y = top; y < top + 100; ++y) {
      int n = 0;
      for (int x = 0; x < 1280; ++x) n += png->At(x, y).r > 128;
      rows.push_back(n);
    }
    return rows;
  };
  // The boxes are 100 high around y 260 and 460, so they start at 210 and 410. Equal positions
  // within the boxes make the rows comparable.
  EXPECT_NE(ink(210), ink(410));
  // A title that was not drawn at all would also differ from the body text, so its total ink is
  // checked as well.
  int titleInk = 0;
  for (int n : ink(410)) titleInk += n;
  EXPECT_GT(titleInk, 2000) << "the title is drawn";
}

// What a label draws is its text in the language in use, fitted to its box; a switch shows at once.
TEST_F(RendererTest, LabelsDrawTheChosenLanguageFittedToTheirBoxWithCurrencyIconsAndLocalPictures) {
  // The language in use is shared state, so the test switches back to Spanish before it ends.
  ASSERT_TRUE(Translation::Open(QB_LOCALE_DIR));
  rt.Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas", "background": "#000000"}], "children": [
      {"name": "Word", "position": [0, -250, 0], "components": [
        {"type": "Label", "text": "Ajustes", "fontSize": 60, "bold": true, "size": [900, 90], "color": "#ffffff"}]},
      {"name": "Narrow", "position": [0, -130, 0], "components": [
        {"type": "Label", "text": "Escanea una caja, cumple el reto, gana la partida", "fontSize": 40,
         "wrap": false, "size": [700, 60], "color": "#ffffff"}]},
      {"name": "Price", "position": [0, 0, 0], "components": [
        {"type": "Label", "text": "", "fontSize": 40, "bold": true, "size": [300, 60], "color": "#ffffff"}]},
      {"name": "Picture", "position": [0, 200, 0], "components": [
        {"type": "Sprite", "spriteName": "tutorial_code", "size": [260, 195]}]}]})");
  // The pattern and its value are given separately, and the "(c)" in the pattern is drawn as a
  // coin instead of letters.
  Get<Label>("Canvas/Price")->text = Phrase(" (c)%s", {"40"});
  auto row = [](const Png& png, int y0, int y1) {
    std::vector<int> ink;
    for (int y = y0; y < y1; ++y) {
      int n = 0;
      // Blue is tested along with red so that white text counts but yellow does not.
      for (int x = 0; x < 1280; ++x) n += png.At(x, y).r > 128 && png.At(x, y).b > 128;
      ink.push_back(n);
    }
    return ink;
  };
  auto spanish = Shot("es.png");
  // Shot() has just drawn this very scene, so there is nothing to redraw.
  EXPECT_FALSE(renderer->DrawIfChanged(rt.engine)) << "nothing changed";
  Translation::Use("eu");
  // No label was touched, so the renderer has to notice the language itself.
  EXPECT_TRUE(renderer->DrawIfChanged(rt.engine)) << "a switch of language redraws the same screen";
  auto basque = Shot("eu.png");
  // Switched back as soon as the Basque picture is taken; the checks below work on the two saved
  // pictures.
  Translation::Use("es");
  // The word's box is 90 high around y 110, which gives rows 65 to 155.
  EXPECT_NE(row(*spanish, 65, 155), row(*basque, 65, 155)) << "Ezarpenak, not Ajustes";
  // Shrunk into its 700 px: no ink left or right of the box.
  for (const Png* png : {spanish.get(), basque.get()}) {
    // The box is 700 wide around x 640, so it runs from 290 to 990, in rows 200 to 260. With
    // wrapping off, text that is too long has to be made smaller to stay inside.
    int outside = 0;
    for (int y = 200; y < 260; ++y)
      for (int x = 0; x < 1280; ++x) outside += (x < 290 || x > 990) && png->At(x, y).r > 128;
    EXPECT_EQ(outside, 0);
  }
  // The coin: yellow left of the number, where "(c)" would be white.
  int yellow = 0;
  for (int y = 335; y < 385; ++y)
    for (int x = 490; x < 640; ++x) {
      // Scans the left half of the price's box. White text has a high blue value and fails the
      // last condition, so it is not mistaken for the coin.
      Rgba p = spanish->At(x, y);
      yellow += p.r > 180 && p.g > 140 && p.b < 100;
    }
  EXPECT_GT(yellow, 100);
  // The tutorial's picture with its captions in Basque.
  int differ = 0;
  // The 260×195 picture is centred on (640, 560). Every second pixel is compared both ways, 98
  // rows of 130, about 12,700 samples.
  for (int y = 462; y < 658; y += 2)
    for (int x = 510; x < 770; x += 2) differ += spanish->At(x, y).r != basque->At(x, y).r;
  // The scene names the same sprite in both languages, so a difference means that another picture
  // was chosen for Basque.
  EXPECT_GT(differ, 50);
}
