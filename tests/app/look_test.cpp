// How every screen looks, measured on the layout the renderer draws: text large enough to read at
// the largest and the smallest window, every text inside its box and the window, one face for the
// buttons, and nothing drawn over an open dialog's shade but the dialog itself.
#include <SDL_ttf.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "app/screen_layout.h"
#include "app/sdl_session.h"
#include "app_fixture.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/object.h"
#include "platform/physics/bullet/bullet_world.h"
#include "platform/physics/physics_system.h"
#include "toolkit/button.h"
#include "toolkit/click_area.h"
#include "toolkit/font_files.h"
#include "toolkit/label.h"
#include "toolkit/panel.h"
#include "toolkit/popup_list.h"
#include "toolkit/sprite.h"
#include "toolkit/text_input.h"

namespace {

// The canvas's own size and the smallest window the app allows, and what a player must read at each.
struct WindowSize {
  const char* name;
  float scale;  // window pixels per canvas pixel
  int minimumText;
};
constexpr WindowSize kLargest{"1280x720", 1.0f, 24};
constexpr WindowSize kSmallest{"the smallest window",
                               static_cast<float>(SdlSession::kMinimumWidth) / ScreenLayout::kWidth, 16};
static_assert(SdlSession::kMinimumWidth * ScreenLayout::kHeight == SdlSession::kMinimumHeight * ScreenLayout::kWidth);
// Room a button keeps on each side of its label, in canvas pixels.
constexpr float kButtonPadding = 16;

class Fonts {
 public:
  Fonts() { TTF_Init(); }
  ~Fonts() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    TTF_Quit();
  }
  // The size of `text` as the renderer rasterises it: `pixels` high, wrapped at `wrapPixels` (0: not).
  std::pair<int, int> Measure(const std::string& text, FontFace face, int pixels, int wrapPixels) {
    TTF_Font* font = Font(face, pixels);
    if (!font) return {0, 0};
    if (wrapPixels <= 0) {
      int w = 0, h = 0;
      TTF_SizeUTF8(font, text.c_str(), &w, &h);
      return {w, h};
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrapPixels));
    if (!s) return {0, 0};
    std::pair<int, int> size{s->w, s->h};
    SDL_FreeSurface(s);
    return size;
  }

 private:
  TTF_Font* Font(FontFace face, int pixels) {
    auto key = std::make_pair(static_cast<int>(face), pixels);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(FontFile(face).c_str(), pixels);
    return fonts_[key] = f;
  }
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
};

// Each box's colour, from the one table every screen, video and card takes it from.
std::map<std::string, Color> BoxColours() {
  std::map<std::string, Color> out;
  std::ifstream in(Assets::Path("catalogue/boxes.json"));
  auto table = nlohmann::json::parse(in, nullptr, false);
  if (table.is_discarded()) return out;
  for (auto& [key, look] : table["boxes"].items()) {
    if (key == "general") continue;  // the game's own logo, not a box
    const std::string hex = look.value("colour", "#000000");
    auto channel = [&](int i) { return std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f; };
    out[look.value("icon", "")] = Color{channel(0), channel(1), channel(2), 1};
  }
  return out;
}

bool SameColour(Color a, Color b) {
  return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f;
}

FontFace FaceOf(const Label& l) {
  if (l.font == "display") return FontFace::Display;
  return l.bold ? FontFace::BodyBold : FontFace::Body;
}

float ScaleX(const Affine& m) { return std::hypot(m.a, m.b); }
float ScaleY(const Affine& m) { return std::hypot(m.c, m.d); }

bool Visible(const LayoutItem& item, const Widget& w) {
  // Scaled to nothing (a closed pop-up) is not seen either.
  return w.IsRunning() && item.alpha * w.color.a > 0.02f &&
         std::abs(item.world.a * item.world.d - item.world.b * item.world.c) > 0.01f;
}

bool Within(const Object& o, const Object& ancestor) {
  for (const Object* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// What a player would call wrong with the screen as laid out now, one line each.
class LookCheck {
 public:
  explicit LookCheck(Engine& engine) : layout_(engine) {}

  std::vector<std::string> Problems(Fonts& fonts) {
    problems_.clear();
    const auto& items = layout_.items();
    for (size_t i = FirstSeen(); i < items.size(); ++i) {
      const LayoutItem& item = items[i];
      if (item.alpha <= 0.02f) continue;
      for (auto& c : item.object->components()) {
        if (auto* label = dynamic_cast<const Label*>(c.get()); label && Visible(item, *label) && !label->text.empty())
          CheckText(fonts, item, label->text, label->fontSize, FaceOf(*label), label->size, label->wrap,
                    label->alignment);
        if (auto* input = dynamic_cast<const TextInput*>(c.get()); input && Visible(item, *input)) {
          const std::string& shown = input->value().empty() ? input->placeholder : input->value();
          if (!shown.empty()) CheckSize(item, shown, input->fontSize);
        }
        if (auto* list = dynamic_cast<const PopupList*>(c.get());
            list && Visible(item, *list) && !list->value().empty())
          CheckSize(item, list->value(), std::clamp(static_cast<int>(list->size.y * 0.5f), 12, 40));
      }
      CheckButtonLabel(fonts, item);
      CheckInsideWindow(item);
      CheckBoxBadge(i);
    }
    CheckDialogs();
    return problems_;
  }

 private:
  void Problem(const LayoutItem& item, const std::string& what) {
    problems_.push_back(item.object->Path() + ": " + what);
  }

  void CheckSize(const LayoutItem& item, const std::string& text, int fontSize) {
    for (const WindowSize& window : {kLargest, kSmallest}) {
      const float drawn = std::lround(fontSize * window.scale) * ScaleY(item.world);
      if (drawn < window.minimumText - 0.01f) {
        std::ostringstream what;
        what << "\"" << text << "\" is " << drawn << " px at " << window.name << " (at least " << window.minimumText
             << ")";
        Problem(item, what.str());
      }
    }
  }

  void CheckText(Fonts& fonts, const LayoutItem& item, const std::string& text, int fontSize, FontFace face, Vec2 box,
                 bool wrap, const std::string& alignment) {
    CheckSize(item, text, fontSize);
    for (const WindowSize& window : {kLargest, kSmallest}) {
      const int pixels = std::max(1, static_cast<int>(std::lround(fontSize * window.scale)));
      const int wrapPixels = wrap && box.x > 0 ? std::max(1, static_cast<int>(std::lround(box.x * window.scale))) : 0;
      auto [w, h] = fonts.Measure(text, face, pixels, wrapPixels);
      const float width = w / window.scale, height = h / window.scale;  // canvas pixels
      // A line's height includes the face's own leading above and below the letters.
      if (width > box.x + 1 || height > box.y + 0.2f * fontSize) {
        std::ostringstream what;
        what << "\"" << text << "\" needs " << std::lround(width) << "×" << std::lround(height) << " in its " << box.x
             << "×" << box.y << " box at " << window.name;
        Problem(item, what.str());
      }
      if (window.scale == 1) {
        // Where the text lands on the canvas, as the renderer places it in its box.
        float x = -std::min(width, box.x) / 2;
        if (alignment == "left") x = -box.x / 2;
        if (alignment == "right") x = box.x / 2 - std::min(width, box.x);
        ExpectInside(item, {x, -std::min(height, box.y) / 2, std::min(width, box.x), std::min(height, box.y)},
                     "\"" + text + "\"");
      }
    }
  }

  // A button's label: the buttons' face, clear of the button's edges.
  void CheckButtonLabel(Fonts& fonts, const LayoutItem& item) {
    const Object* parent = item.object->parent();
    auto* label = item.object->GetComponent<Label>();
    if (!parent || !label || !label->IsRunning() || label->text.empty()) return;
    auto* face = parent->GetComponent<Sprite>();
    // A button is a pill that takes taps; a card that takes taps (a shop item) holds body text.
    if (!face || face->spriteName.rfind("button", 0) != 0 || !parent->GetComponent<ClickArea>()) return;
    if (!Visible(item, *label)) return;
    if (label->font != "display") Problem(item, "\"" + label->text + "\" is not in the buttons' face");
    auto [w, h] = fonts.Measure(label->text, FaceOf(*label), label->fontSize, 0);
    const float room = face->size.x - 2 * kButtonPadding;
    if (w > room * ScaleX(Affine::Local(item.object->transform)) + 0.5f) {
      std::ostringstream what;
      what << "\"" << label->text << "\" is " << w << " px wide in a " << face->size.x << " px button";
      Problem(item, what.str());
    }
  }

  // A box's icon is drawn white on a disc of the box's own colour, on every screen.
  void CheckBoxBadge(size_t index) {
    const auto& items = layout_.items();
    const LayoutItem& item = items[index];
    auto* icon = item.object->GetComponent<Sprite>();
    if (!icon || !Visible(item, *icon) || !boxColours_.count(icon->spriteName)) return;
    if (!SameColour(icon->color, Color{1, 1, 1, 1})) Problem(item, icon->spriteName + " is not drawn white");
    const Vec2 centre = item.world.Apply({0, 0});
    for (size_t j = index; j-- > 0;) {
      auto* disc = items[j].object->GetComponent<Sprite>();
      Affine inv;
      if (!disc || disc->spriteName != "circle" || !Visible(items[j], *disc) || !items[j].world.Invert(inv)) continue;
      Vec2 local = inv.Apply(centre);
      if (std::abs(local.x) > disc->size.x / 2 || std::abs(local.y) > disc->size.y / 2) continue;
      if (!SameColour(disc->color, boxColours_[icon->spriteName]))
        Problem(item, icon->spriteName + " sits on a disc that is not its box's colour");
      return;
    }
    Problem(item, icon->spriteName + " has no disc of its box's colour under it");
  }

  void CheckInsideWindow(const LayoutItem& item) {
    auto* area = item.object->GetComponent<ClickArea>();
    if (!area || !area->IsRunning()) return;
    Vec2 s = area->EffectiveSize();
    // A screen-wide backdrop or shade may reach the edges; a control must lie inside.
    if (s.x >= ScreenLayout::kWidth && s.y >= ScreenLayout::kHeight) return;
    ExpectInside(item, {-s.x / 2, -s.y / 2, s.x, s.y}, "its control");
  }

  void ExpectInside(const LayoutItem& item, Rect local, const std::string& what) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 corner : {Vec2{local.x, local.y}, Vec2{local.x + local.width, local.y},
                        Vec2{local.x, local.y + local.height}, Vec2{local.x + local.width, local.y + local.height}}) {
      Vec2 p = item.world.Apply(corner);
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    if (x0 < -1 || y0 < -1 || x1 > ScreenLayout::kWidth + 1 || y1 > ScreenLayout::kHeight + 1) {
      std::ostringstream out;
      out << what << " reaches out of the window (" << std::lround(x0) << "," << std::lround(y0) << " to "
          << std::lround(x1) << "," << std::lround(y1) << ")";
      Problem(item, out.str());
    }
  }

  // Once a dialog is laid out, everything drawn after it belongs to it or to a dialog over it.
  void CheckDialogs() {
    const Object* dialog = nullptr;
    for (const LayoutItem& item : layout_.items()) {
      if (auto* panel = item.object->GetComponent<Panel>();
          panel && panel->modal && panel->IsRunning() && item.alpha > 0.02f &&
          std::abs(item.world.a * item.world.d - item.world.b * item.world.c) > 0.01f) {
        dialog = item.object;
        continue;
      }
      if (!dialog || Within(*item.object, *dialog) || !Draws(item)) continue;
      Problem(item, "is drawn over the dialog " + dialog->Path());
    }
  }

  // The first item not hidden under a screen-wide opaque picture drawn after it.
  size_t FirstSeen() const {
    const auto& items = layout_.items();
    for (size_t i = items.size(); i-- > 0;) {
      auto* s = items[i].object->GetComponent<Sprite>();
      if (!s || !s->IsRunning() || items[i].alpha * s->color.a < 0.99f || s->fillAmount < 1) continue;
      Vec2 a = items[i].world.Apply({-s->size.x / 2, -s->size.y / 2});
      Vec2 b = items[i].world.Apply({s->size.x / 2, s->size.y / 2});
      if (a.x <= 0.5f && a.y <= 0.5f && b.x >= ScreenLayout::kWidth - 0.5f && b.y >= ScreenLayout::kHeight - 0.5f)
        return i;
    }
    return 0;
  }

  static bool Draws(const LayoutItem& item) {
    if (item.alpha <= 0.02f) return false;
    for (auto& c : item.object->components()) {
      auto* w = dynamic_cast<const Widget*>(c.get());
      if (!w || !Visible(item, *w)) continue;
      if (auto* label = dynamic_cast<const Label*>(w); label && label->text.empty()) continue;
      return true;
    }
    return false;
  }

  ScreenLayout layout_;
  std::vector<std::string> problems_;
  std::map<std::string, Color> boxColours_ = BoxColours();
};

class LookTest : public ::testing::Test {
 protected:
  LookTest() : backends(MakeHeadlessBackends(dataDir)), driver(rt.engine, [this] { rt.Step(); }) {
    RegisterAllComponents();
  }
  std::string Run(const std::string& script) { return RunScript(driver, script, "look"); }
  // Every problem of the screen as it is now, prefixed with where the walk is.
  void ExpectLooksRight(const std::string& where) {
    // The walk got there: every tap reached what it was meant for.
    for (const std::string& line : log.Lines())
      if (line.rfind("Tap on ", 0) == 0) ADD_FAILURE() << where << ": " << line;
    log.Clear();
    for (const std::string& p : LookCheck(rt.engine).Problems(fonts)) ADD_FAILURE() << where << ": " << p;
  }

  TempDir temp;
  std::filesystem::path dataDir = temp.path() / "data";
  std::unique_ptr<Backends> backends;
  TestRuntime rt;
  PhysicsSystem physics{rt.engine, std::make_unique<BulletWorld>()};
  ScriptDriver driver;  // paced in real time where the camera, downloads and video take part
  Fonts fonts;
  LogCapture log;
};

struct Stop {
  const char* where;
  const char* script;  // driver lines that lead there from the stop before
};

// A first evening, screen by screen.
constexpr Stop kMenuWalk[] = {
    {"consent", "scene 3-mainmenu-screen\nwait 0.6\n"},
    {"tutorial step 1", "tap Canvas/Consent/Dialog/Accept\nwait 0.8\n"},
    {"tutorial step 2", "tap Canvas/Tutorial/Next\nwait 0.6\n"},
    {"tutorial step 3", "tap Canvas/Tutorial/Next\nwait 0.6\n"},
    {"tutorial step 4", "tap Canvas/Tutorial/Next\nwait 0.6\n"},
    {"tutorial step 5", "tap Canvas/Tutorial/Next\nwait 0.6\n"},
    {"tutorial step 6", "tap Canvas/Tutorial/Next\nwait 0.6\n"},
    {"main menu with its banner", "tap Canvas/Tutorial/Next\nwait 1\n"},
    {"night download", "tap Canvas/Night/Open\nwait 0.6\n"},
    {"shop, skins", "tap Canvas/Night/Content/Close\nwait 0.4\ntap Canvas/Shop\nwait 0.8\n"},
    {"shop, credits", "tap Canvas/PanelShop/TabCredits\nwait 0.6\n"},
    {"shop, skills", "tap Canvas/PanelShop/TabSkills\nwait 0.6\n"},
    {"shop, offers", "tap Canvas/PanelShop/TabOffers\nwait 0.6\n"},
    {"shop, confirming a skin",
     "tap Canvas/PanelShop/TabSkins\nwait 0.6\ntap Canvas/PanelShop/Areas/Skins/Grid/skin_rubi\nwait 0.6\n"},
    {"settings",
     "tap Canvas/PanelShop/ConfirmPanel/Dialog/Cancel\nwait 0.4\nback\nwait 0.6\ntap Canvas/Settings\nwait 0.6\n"},
};

// From the scanner to the end of a round, and the screens beside the way.
constexpr Stop kGameWalk[] = {
    {"scanner", "scene 2-MainGameScreen\nwait 1.2\n"},
    {"board scanner", "tap Canvas/QRScannerPanel/Board\nwait 0.8\n"},
    {"simple scanner", "scene 2-MainGameScreen\nframes 2\ntap Canvas/QRScannerPanel/Simple\nwait 0.6\n"},
    {"a typed box code found",
     "type Canvas/SimpleScannerPanel/CodeEntry/Input qv28832mr3\ntap Canvas/SimpleScannerPanel/CodeEntry/Submit\n"
     "wait 0.6\n"},
    {"a typed code not found",
     "tap Canvas/SimpleScannerPanel/Found/Stay\nwait 0.6\ntype Canvas/SimpleScannerPanel/CodeEntry/Input abc\n"
     "tap Canvas/SimpleScannerPanel/CodeEntry/Submit\nwait 0.6\n"},
    {"the test code",
     "tap Canvas/SimpleScannerPanel/NotFound/Close\nwait 0.6\ntap Canvas/SimpleScannerPanel/TestCode\nwait 0.6\n"},
    {"video screen before a challenge", "scene 2-MainGameScreen\nframes 2\ntap Canvas/QRScannerPanel/Back\nwait 0.6\n"},
    {"game list", "tap Canvas/VideoScreen/Menu/Games\nwait 0.6\n"},
    {"a challenge video", "tap Canvas/PanelGames/Box1/timers\nwait 2\n"},
    {"instructions", "tap Canvas/VideoScreen/Menu/Instructions\nwait 0.6\n"},
    {"an instruction video on the panel", "tap Canvas/PanelInstructions/List/Item5/Here\nwait 2\n"},
    {"settings in the game",
     "tap Canvas/PanelInstructions/Back\nwait 0.6\ntap Canvas/VideoScreen/Settings\nwait 0.6\n"},
    {"die", "back\nwait 0.6\ntap Canvas/VideoScreen/Actions/Dice\nframes 2\ntap Canvas/DicePanel/DiceView\nwait 1.5\n"},
    {"countdown",
     "back\nwait 0.6\ntap Canvas/VideoScreen/Actions/Thirty\nframes 2\ntap Canvas/TimerPanel/Start\nwait 1.5\n"},
    {"final box", "tap Canvas/TimerPanel/FinalBox\nwait 0.8\n"},
    {"rewarded ad", "tap Canvas/PanelFinalBox/Watch\nwait 1.5\n"},
};

// The between-rounds promotion, on an evening of its own (ads keep their cool-downs across scenes).
constexpr Stop kAdWalk[] = {
    {"interstitial, closable",
     "scene 2-MainGameScreen\ncall Canvas.PushPanel PanelFinalBox\nframes 2\ntap Canvas/PanelFinalBox/Continue\n"
     "wait 5.6\n"},
};

TEST_F(LookTest, EveryScreenOfTheMenuReadsWellAtBothWindowSizes) {
  driver.SetRealTimePacing(false);  // no thread takes part
  for (const Stop& stop : kMenuWalk) {
    Run(stop.script);
    ExpectLooksRight(stop.where);
  }
}

TEST_F(LookTest, EveryScreenOfAGameReadsWellAtBothWindowSizes) {
  for (const Stop& stop : kGameWalk) {
    Run(stop.script);
    ExpectLooksRight(stop.where);
  }
}

TEST_F(LookTest, ThePromotionBetweenRoundsReadsWellAtBothWindowSizes) {
  for (const Stop& stop : kAdWalk) {
    Run(stop.script);
    ExpectLooksRight(stop.where);
  }
}

// Before any challenge the video screen says what to do next, with no video, bar or transport; the
// first challenge, however it comes, puts the video in their place.
TEST_F(LookTest, TheVideoScreenBeforeAnyChallengeOffersScanningAndTheGamesLarge) {
  Run("scene 2-MainGameScreen\nframes 2\ntap Canvas/QRScannerPanel/Back\nwait 0.6\n");
  auto shown = [&](const char* path) {
    Object* o = rt.engine.Find(path);
    return o && o->ActiveInHierarchy();
  };
  EXPECT_TRUE(shown("Canvas/VideoScreen/Empty"));
  EXPECT_FALSE(shown("Canvas/VideoScreen/Progress")) << "no bar";
  EXPECT_FALSE(shown("Canvas/VideoScreen/Controls")) << "no transport";
  for (const char* big : {"Canvas/VideoScreen/Empty/Scan", "Canvas/VideoScreen/Empty/Games"}) {
    auto* button = rt.engine.Find(big)->GetComponent<Sprite>();
    EXPECT_GE(button->size.y, 90) << big << " is a large button";
  }
  // Each of the two ways on leads where it says.
  Run("tap Canvas/VideoScreen/Empty/Scan\nwait 0.5\n");
  EXPECT_TRUE(shown("Canvas/QRScannerPanel"));
  Run("tap Canvas/QRScannerPanel/Back\nwait 0.5\ntap Canvas/VideoScreen/Empty/Games\nwait 0.6\n");
  EXPECT_TRUE(shown("Canvas/PanelGames"));
  Run("tap Canvas/PanelGames/Box2/notimer\nuntil 10 @VideoPlayerManager.codeQR.typecode categoria\nframes 2\n");
  EXPECT_FALSE(shown("Canvas/VideoScreen/Empty"));
  EXPECT_TRUE(shown("Canvas/VideoScreen/Progress"));
}

TEST_F(LookTest, TheTutorialsLastStepOffersToPlay) {
  driver.SetRealTimePacing(false);
  std::string out =
      Run("scene 3-mainmenu-screen\nframes 2\ntap Canvas/Consent/Dialog/Accept\nwait 0.8\n"
          "print Canvas/Tutorial/Next/Label.text\n");
  EXPECT_EQ(out, "Canvas/Tutorial/Next/Label.text=Siguiente\n");
  for (int step = 2; step <= 6; ++step)
    out = Run("tap Canvas/Tutorial/Next\nwait 0.5\nprint Canvas/Tutorial/Next/Label.text\n");
  EXPECT_EQ(out, "Canvas/Tutorial/Next/Label.text=¡A jugar!\n") << "on step 6 of 6";
  // Seen again from Ajustes, it starts with "Siguiente".
  out =
      Run("tap Canvas/Tutorial/Next\nwait 0.6\ncall @PanelTutorial.PlaySequence\nwait 0.5\n"
          "print Canvas/Tutorial/Next/Label.text\n");
  EXPECT_EQ(out, "Canvas/Tutorial/Next/Label.text=Siguiente\n");
}

}  // namespace
