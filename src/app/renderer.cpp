#include "app/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "app/screen_layout.h"
#include "app/sprite_slices.h"
#include "app/text_fit.h"
#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/object.h"
#include "engine/translation.h"
#include "toolkit/canvas.h"
#include "toolkit/font_files.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/mesh.h"
#include "toolkit/popup_list.h"
#include "toolkit/slider.h"
#include "toolkit/sprite.h"
#include "toolkit/text_input.h"
#include "toolkit/toggle.h"

namespace {

constexpr Color kAccent{0.98f, 0.62f, 0.20f, 1};
constexpr Color kMuted{0.34f, 0.36f, 0.42f, 1};
constexpr Color kInk{0.10f, 0.10f, 0.13f, 1};
// Label textures unused for this many frames are dropped (a countdown makes a new text every second).
constexpr int64_t kLabelKeepFrames = 300;
constexpr size_t kLabelCacheLimit = 512;
constexpr size_t kToastQueueLimit = 8;
constexpr int kMaxUvTiles = 64;  // per axis; a wider repeat is drawn clamped

// ---- toasts -------------------------------------------------------------------------------

struct Toast {
  std::string text;
  double seconds = 0;
};

std::mutex gToastMutex;
std::deque<Toast> gToasts;

Color Mul(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }
Color Mul(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Dark text on light boxes, light text on dark ones.
Color TextOn(Color box) {
  float luminance = 0.2126f * box.r + 0.7152f * box.g + 0.0722f * box.b;
  return luminance > 0.6f ? kInk : Color{0.97f, 0.96f, 0.93f, 1};
}

// A rectangle in local pixels and the texture rectangle it shows (texture units, 0..1).
struct TexQuad {
  Rect local;
  Rect uv;
};

// Nine slices of a texture: the borders keep their size, the middle stretches.
void NineSlice(std::vector<TexQuad>& out, Rect r, float border, float uvLeft, float uvTop, float uvRight,
               float uvBottom) {
  float bx = std::min(border, r.width / 2), by = std::min(border, r.height / 2);
  float xs[4] = {r.x, r.x + bx, r.x + r.width - bx, r.x + r.width};
  float ys[4] = {r.y, r.y + by, r.y + r.height - by, r.y + r.height};
  float us[4] = {0, uvLeft, 1 - uvRight, 1};
  float vs[4] = {0, uvTop, 1 - uvBottom, 1};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      Rect l{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      if (l.width <= 0 || l.height <= 0) continue;
      out.push_back({l, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}});
    }
  }
}

// Cuts quads at a local x, keeping the left part (fill amounts).
void ClipRight(std::vector<TexQuad>& quads, float maxX) {
  std::vector<TexQuad> kept;
  for (auto q : quads) {
    if (q.local.x >= maxX) continue;
    if (q.local.x + q.local.width > maxX) {
      float f = (maxX - q.local.x) / q.local.width;
      q.local.width *= f;
      q.uv.width *= f;
    }
    kept.push_back(q);
  }
  quads.swap(kept);
}

// Splits one axis of a texture range at whole units, so each piece maps into 0..1 (repeat).
struct Span {
  float from, to;    // local pixels
  float uFrom, uTo;  // texture units within 0..1
};
std::vector<Span> RepeatSpans(float p0, float p1, float u0, float u1) {
  std::vector<Span> out;
  if (u0 == u1 || p0 == p1) return out;
  float lo = std::min(u0, u1), hi = std::max(u0, u1);
  float start = std::floor(lo);
  if (hi - start > kMaxUvTiles) hi = start + kMaxUvTiles;
  for (float k = start; k < hi; k += 1) {
    float a = std::max(lo, k), b = std::min(hi, k + 1);
    if (b <= a) continue;
    // Local positions of texture coordinates a and b along the (possibly reversed) range.
    float pa = p0 + (a - u0) / (u1 - u0) * (p1 - p0);
    float pb = p0 + (b - u0) / (u1 - u0) * (p1 - p0);
    out.push_back({pa, pb, a - k, b - k});
  }
  return out;
}

// What one frame draws, in order. The renderer compares it with the last frame drawn, so an
// unchanged screen is not drawn again.
struct DrawList {
  struct Command {
    SDL_Texture* texture = nullptr;  // of the geometry; null for plain colour
    int firstVertex = 0, vertexCount = 0;
    int firstIndex = 0, indexCount = 0;  // no indices: the vertices are the triangles
    bool fill = false;                   // the whole canvas in `color` instead of geometry
    bool opaque = false;                 // a texture copied, not blended: it hides what is under it
    SDL_Color color{};
    bool operator==(const Command& o) const {
      return texture == o.texture && firstVertex == o.firstVertex && vertexCount == o.vertexCount &&
             firstIndex == o.firstIndex && indexCount == o.indexCount && fill == o.fill && opaque == o.opaque &&
             color.r == o.color.r && color.g == o.color.g && color.b == o.color.b && color.a == o.color.a;
    }
  };
  std::vector<Command> commands;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  void Clear() {
    commands.clear();
    vertices.clear();
    indices.clear();
  }
  void Geometry(SDL_Texture* texture, const SDL_Vertex* v, int n, const int* idx, int ni, bool opaque = false) {
    commands.push_back(
        {texture, static_cast<int>(vertices.size()), n, static_cast<int>(indices.size()), idx ? ni : 0, false, opaque});
    vertices.insert(vertices.end(), v, v + n);
    if (idx) indices.insert(indices.end(), idx, idx + ni);
  }
  void Fill(SDL_Color color) {
    Command c;
    c.fill = true;
    c.color = color;
    commands.push_back(c);
  }
  // The screen box (logical pixels) a command draws into, a pixel wider for filtered edges.
  SDL_Rect Bounds(const Command& c) const {
    if (c.fill) return {0, 0, ScreenLayout::kWidth, ScreenLayout::kHeight};
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = c.firstVertex; i < c.firstVertex + c.vertexCount; ++i) {
      const SDL_FPoint& p = vertices[size_t(i)].position;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    if (x1 < x0) return {0, 0, 0, 0};
    const int left = std::max(0, int(std::floor(x0)) - 2), top = std::max(0, int(std::floor(y0)) - 2);
    const int right = std::min(ScreenLayout::kWidth, int(std::ceil(x1)) + 2);
    const int bottom = std::min(ScreenLayout::kHeight, int(std::ceil(y1)) + 2);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
  }

  // The pixels an upright copied rectangle covers, as the software renderer copies it (it truncates
  // position and size, at a render scale of 1); false for any other command.
  bool Covers(const Command& c, SDL_Rect* rect) const {
    if (!c.opaque || c.vertexCount != 4) return false;
    const SDL_Vertex* v = vertices.data() + c.firstVertex;
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
      const SDL_FPoint& p = v[i].position;
      if ((p.x != x0 && p.x != x1 && x0 != x1) || (p.y != y0 && p.y != y1 && y0 != y1)) return false;
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    if (x0 < 0 || y0 < 0) return false;
    *rect = {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    return rect->w > 0 && rect->h > 0;
  }

  static void Add(SDL_Rect* area, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    if (area->w <= 0) {
      *area = r;
    } else {
      SDL_UnionRect(area, &r, area);
    }
  }

  // Where this picture differs from `before` when it holds the same commands in the same order, only
  // some of them moved, recoloured, on other textures or on textures filled anew (`refilled`): true
  // with the area (empty when nothing shows the difference). False when it holds other commands.
  // When the only change is new pixels of one copied rectangle (a camera or video frame) and `exact`,
  // the area is just that rectangle and `hiddenBefore` the command: nothing drawn before it shows.
  bool ChangedArea(const DrawList& before, const std::set<SDL_Texture*>& refilled, bool exact, SDL_Rect* area,
                   int* hiddenBefore) const {
    if (commands.size() != before.commands.size()) return false;
    *area = {0, 0, 0, 0};
    *hiddenBefore = -1;
    SDL_Rect pictures{0, 0, 0, 0}, around{0, 0, 0, 0};
    int pictureCount = 0, picture = -1;
    bool onlyPictures = true;
    for (size_t i = 0; i < commands.size(); ++i) {
      const Command& a = commands[i];
      const Command& b = before.commands[i];
      if (a.fill != b.fill || a.vertexCount != b.vertexCount || a.indexCount != b.indexCount) return false;
      const bool same = a == b && !refilled.count(a.texture) &&
                        std::memcmp(vertices.data() + a.firstVertex, before.vertices.data() + b.firstVertex,
                                    size_t(a.vertexCount) * sizeof(SDL_Vertex)) == 0 &&
                        std::equal(indices.begin() + a.firstIndex, indices.begin() + a.firstIndex + a.indexCount,
                                   before.indices.begin() + b.firstIndex);
      if (same) continue;
      SDL_Rect covered;
      const bool newPixelsOnly = a == b && refilled.count(a.texture) &&
                                 std::memcmp(vertices.data() + a.firstVertex, before.vertices.data() + b.firstVertex,
                                             size_t(a.vertexCount) * sizeof(SDL_Vertex)) == 0;
      if (exact && newPixelsOnly && Covers(a, &covered)) {
        Add(&pictures, covered);
        ++pictureCount;
        picture = int(i);
      } else {
        onlyPictures = false;
      }
      Add(&around, Bounds(a));
      Add(&around, before.Bounds(b));
    }
    *area = onlyPictures ? pictures : around;
    if (onlyPictures && pictureCount == 1) *hiddenBefore = picture;
    return true;
  }

  // Draws the whole picture, or with `clip` only what lies in it (the rest of the target kept),
  // from the command `first` on when the ones before it are hidden there.
  void Submit(SDL_Renderer* sdl, const SDL_Rect* clip = nullptr, int first = -1) const {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    if (clip) {
      SDL_RenderSetClipRect(sdl, clip);
      if (first < 0) SDL_RenderFillRect(sdl, clip);
    } else {
      SDL_RenderClear(sdl);
    }
    for (size_t i = first < 0 ? 0 : size_t(first); i < commands.size(); ++i) {
      const Command& c = commands[i];
      if (clip) {
        const SDL_Rect bounds = Bounds(c);
        if (!SDL_HasIntersection(&bounds, clip)) continue;
      }
      if (c.fill) {
        SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_FRect all{0, 0, static_cast<float>(ScreenLayout::kWidth), static_cast<float>(ScreenLayout::kHeight)};
        SDL_RenderFillRectF(sdl, &all);
      } else {
        SDL_RenderGeometry(sdl, c.texture, vertices.data() + c.firstVertex, c.vertexCount,
                           c.indexCount ? indices.data() + c.firstIndex : nullptr, c.indexCount);
      }
    }
    if (clip) SDL_RenderSetClipRect(sdl, nullptr);
  }
  bool operator==(const DrawList& o) const {
    // SDL_Vertex is floats and bytes without padding: equal bytes are an equal picture.
    return commands == o.commands && vertices.size() == o.vertices.size() && indices == o.indices &&
           (vertices.empty() ||
            std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(SDL_Vertex)) == 0);
  }
};

}  // namespace

void ShowToast(const std::string& text, double seconds) {
  if (text.empty() || !(seconds > 0)) return;
  {
    std::lock_guard lock(gToastMutex);
    gToasts.push_back({text, seconds});
    while (gToasts.size() > kToastQueueLimit) gToasts.pop_front();
  }
  MainQueue::Wake();  // a loop asleep on an unchanged screen shows it at once
}

// ---- the renderer ---------------------------------------------------------------------------

struct Renderer::Impl {
  SDL_Renderer* sdl = nullptr;
  Stats stats;
  int64_t frame = 0;
  double now = 0;  // real time of the frame being drawn

  // White discs by radius in screen pixels, for rounded boxes, pills and knobs: drawn at their own
  // size their soft edge survives the software renderer's nearest sampling.
  std::map<int, SDL_Texture*> circles;

  TextFitter fitter;  // the fonts, and the size each label is drawn at

  struct TextTexture {
    SDL_Texture* texture = nullptr;
    float w = 0, h = 0;  // canvas pixels
    int64_t lastFrame = 0;
  };
  std::unordered_map<std::string, TextTexture> texts;

  struct SpriteTexture {
    SDL_Texture* texture = nullptr;  // null: the file is missing, drawn as a box
    int w = 0, h = 0;
    float border = 0;  // nine-slice border in texture pixels, 0 for none
    int64_t lastFrame = 0;
  };
  std::unordered_map<std::string, SpriteTexture> sprites;
  std::set<std::string> warnedSprites;
  std::map<std::string, float> slices;

  struct ImageTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = true;
    uint64_t version = 0;
    std::weak_ptr<const bool> alive;
    int64_t lastFrame = 0;
  };
  std::unordered_map<const Image*, ImageTexture> images;

  std::set<const Mesh*> warnedMeshes;

  Toast toast;
  double toastStart = -1;
  bool toastShowing = false;

  DrawList drawing;                 // the frame being made
  DrawList shown;                   // the last frame drawn
  std::set<SDL_Texture*> refilled;  // textures made or filled while making this frame
  bool invalid = true;              // the last frame drawn is gone (a new window size, an uncovered window)
  // The target keeps its pixels from frame to frame (SDL's software renderer): a frame that differs
  // from the last in a part of the screen is drawn there only.
  bool keepsPixels = false;
  double nextChange = std::numeric_limits<double>::infinity();
  void ChangesAt(double t) { nextChange = std::min(nextChange, t); }

  explicit Impl(SDL_Renderer* r) : sdl(r) {
    SDL_RendererInfo info;
    keepsPixels = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    SDL_RenderSetLogicalSize(sdl, ScreenLayout::kWidth, ScreenLayout::kHeight);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    LoadSlices();
  }

  ~Impl() {
    for (auto& [k, t] : texts) SDL_DestroyTexture(t.texture);
    for (auto& [k, s] : sprites)
      if (s.texture) SDL_DestroyTexture(s.texture);
    for (auto& [k, i] : images) SDL_DestroyTexture(i.texture);
    for (auto& [k, c] : circles) SDL_DestroyTexture(c);
  }

  static float ScaleOf(const Affine& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

  SDL_Texture* Circle(float screenRadius) {
    int radius = std::clamp(static_cast<int>(std::lround(screenRadius)), 1, 256);
    if (auto it = circles.find(radius); it != circles.end()) return it->second;
    int n = radius * 2;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
        float cover = std::clamp(n / 2.0f - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
        Uint8* p = px + y * s->pitch + x * 4;
        p[0] = p[1] = p[2] = 255;
        p[3] = Byte(cover);
      }
    }
    SDL_Texture* circle = SDL_CreateTextureFromSurface(sdl, s);
    SDL_FreeSurface(s);
    refilled.insert(circle);
    if (circle) SDL_SetTextureBlendMode(circle, SDL_BLENDMODE_BLEND);
    circles[radius] = circle;
    return circle;
  }

  void LoadSlices() {
    std::ifstream in(Assets::Path("sprites/slices.json"));
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    slices = ParseSpriteSlices(text.str(), "sprites/slices.json");
  }

  // ---- primitives ----

  // Upright quads are put on whole output pixels, so slices and boxes that share an edge leave no
  // seam when the window scales the canvas: the software renderer copies them as rectangles and
  // truncates position and width separately. A small bias above the whole pixel survives that.
  Vec2 outputScale{1, 1};
  void SnapUpright(Vec2 (&p)[4]) const {
    auto snap = [](float v, float scale, float bias) { return (std::round(v * scale) + bias) / scale; };
    float x0 = std::min(p[0].x, p[2].x), x1 = std::max(p[0].x, p[2].x);
    float y0 = std::min(p[0].y, p[2].y), y1 = std::max(p[0].y, p[2].y);
    if (outputScale.x <= 0 || outputScale.y <= 0) return;
    float sx0 = snap(x0, outputScale.x, 0.1f), sx1 = snap(x1, outputScale.x, 0.2f);
    float sy0 = snap(y0, outputScale.y, 0.1f), sy1 = snap(y1, outputScale.y, 0.2f);
    for (auto& q : p) {
      q.x = q.x == x0 ? sx0 : sx1;
      q.y = q.y == y0 ? sy0 : sy1;
    }
  }

  void Quads(const Affine& m, const std::vector<TexQuad>& quads, SDL_Texture* texture, Color color,
             bool opaque = false) {
    if (quads.empty() || color.a <= 0) return;
    SDL_Color c = ToSdl(color);
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    v.reserve(quads.size() * 4);
    idx.reserve(quads.size() * 6);
    for (const auto& q : quads) {
      int base = static_cast<int>(v.size());
      const Rect& l = q.local;
      const Rect& u = q.uv;
      Vec2 p[4] = {m.Apply({l.x, l.y}), m.Apply({l.x + l.width, l.y}), m.Apply({l.x + l.width, l.y + l.height}),
                   m.Apply({l.x, l.y + l.height})};
      SDL_FPoint t[4] = {{u.x, u.y}, {u.x + u.width, u.y}, {u.x + u.width, u.y + u.height}, {u.x, u.y + u.height}};
      if (m.b == 0 && m.c == 0) SnapUpright(p);
      for (int i = 0; i < 4; ++i) v.push_back({{p[i].x, p[i].y}, c, t[i]});
      for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(base + i);
    }
    drawing.Geometry(texture, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()), opaque);
  }

  void Box(const Affine& m, Rect r, Color color, float radius = 0, float fill = 1) {
    std::vector<TexQuad> q;
    radius = std::min({radius, std::fabs(r.width) / 2, std::fabs(r.height) / 2});
    SDL_Texture* circle = radius * ScaleOf(m) >= 1 ? Circle(radius * ScaleOf(m)) : nullptr;
    if (circle) {
      NineSlice(q, r, radius, 0.5f, 0.5f, 0.5f, 0.5f);
    } else {
      q.push_back({r, {0, 0, 1, 1}});
    }
    if (fill < 1) ClipRight(q, r.x + r.width * std::max(fill, 0.0f));
    Quads(m, q, circle, color);
  }

  void Disc(const Affine& m, Vec2 centre, float radius, Color color) {
    SDL_Texture* circle = Circle(radius * ScaleOf(m));
    if (!circle) return;
    Quads(m, {{{centre.x - radius, centre.y - radius, radius * 2, radius * 2}, {0, 0, 1, 1}}}, circle, color);
  }

  // ---- text ----

  TTF_Font* Font(int pixels, FontFace face) { return fitter.Font(pixels, face); }

  // White text; the colour is applied when it is drawn. wrapWidth 0 breaks at newlines only. The text
  // is rasterised at the window's scale, so a scaled canvas keeps it sharp; w and h are canvas pixels.
  const TextTexture* Text(const std::string& text, int size, FontFace face, int wrapWidth, int align) {
    if (text.empty()) return nullptr;
    const float scale = std::clamp(outputScale.y, 0.25f, 4.0f);
    const int pixels = TextFitter::Pixels(size, scale);
    const int wrapPixels = wrapWidth > 0 ? TextFitter::Pixels(wrapWidth, scale) : 0;
    std::string key = text;
    key += '\x1f';
    key += std::to_string(pixels) + "f" + std::to_string(static_cast<int>(face)) + std::to_string(wrapPixels) + ":" +
           std::to_string(align);
    if (auto it = texts.find(key); it != texts.end()) {
      ++stats.labelHits;
      it->second.lastFrame = frame;
      return &it->second;
    }
    TTF_Font* font = Font(pixels, face);
    if (!font) return nullptr;
    TTF_SetFontWrappedAlign(font, align);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrapPixels));
    if (!s) return nullptr;
    TextTexture t;
    t.texture = SDL_CreateTextureFromSurface(sdl, s);
    refilled.insert(t.texture);
    t.w = s->w / scale;
    t.h = s->h / scale;
    t.lastFrame = frame;
    SDL_FreeSurface(s);
    if (!t.texture) return nullptr;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    ++stats.labelRenders;
    if (texts.size() >= kLabelCacheLimit) EvictTexts(true);
    return &(texts[key] = t);
  }

  void EvictTexts(bool hard) {
    int64_t keep = hard ? 1 : kLabelKeepFrames;
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.lastFrame >= keep) {
        SDL_DestroyTexture(it->second.texture);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
  }

  static int AlignOf(const std::string& a) {
    if (a == "left") return TTF_WRAPPED_ALIGN_LEFT;
    if (a == "right") return TTF_WRAPPED_ALIGN_RIGHT;
    return TTF_WRAPPED_ALIGN_CENTER;
  }

  // Text placed inside a box: horizontally by alignment, vertically centred. With `tailOnly`, text
  // wider than the box shows its end (an input being typed into). Returns the text's right edge.
  float TextIn(const Affine& m, Rect box, const std::string& text, int size, FontFace face, bool wrap, int align,
               Color color, bool tailOnly = false) {
    int wrapWidth = wrap && box.width > 0 ? static_cast<int>(box.width) : 0;
    const TextTexture* t = Text(text, size, face, wrapWidth, align);
    if (!t) return box.x;
    float w = t->w, h = t->h;
    Rect uv{0, 0, 1, 1};
    if (tailOnly && w > box.width && box.width > 0) {
      uv.x = 1 - box.width / w;
      uv.width = box.width / w;
      w = box.width;
    }
    float x = box.x + (box.width - w) / 2;
    if (align == TTF_WRAPPED_ALIGN_LEFT) x = box.x;
    if (align == TTF_WRAPPED_ALIGN_RIGHT) x = box.x + box.width - w;
    float y = box.y + (box.height - h) / 2;
    Quads(m, {{{x, y, w, h}, uv}}, t->texture, color);
    return x + w;
  }

  // ---- sprites and images ----

  // A picture with words in it may come in the player's language: NAME.LL.png beside NAME.png.
  std::map<std::string, bool> localisedFiles;
  std::string Localised(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return name;
    std::string language = Translation::Language();
    if (language == "es") return name;
    std::string variant = name + "." + language;
    auto [it, added] = localisedFiles.try_emplace(variant, false);
    if (added) {
      std::error_code ec;
      it->second = std::filesystem::is_regular_file(Assets::Path("sprites/" + variant + ".png"), ec);
    }
    return it->second ? variant : name;
  }

  // `quiet`: a missing file is expected (an optional variant), not worth a warning.
  SpriteTexture& SpriteFor(const std::string& name, bool quiet = false) {
    auto it = sprites.find(name);
    if (it == sprites.end()) {
      SpriteTexture s;
      ++stats.spriteLoads;
      auto path = Assets::Path("sprites/" + name + ".png");
      bool safe = name.find("..") == std::string::npos && name.find('/') == std::string::npos;
      if (safe) s.texture = IMG_LoadTexture(sdl, path.string().c_str());
      refilled.insert(s.texture);
      if (s.texture) {
        SDL_QueryTexture(s.texture, nullptr, nullptr, &s.w, &s.h);
        SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
        if (auto sl = slices.find(name); sl != slices.end()) s.border = sl->second;
      } else if (!quiet && warnedSprites.insert(name).second) {
        Log::Warning("Sprite not found: " + name);
      }
      it = sprites.emplace(name, s).first;
    }
    it->second.lastFrame = frame;
    return it->second;
  }

  // A button's sprite in its state: the "_pressed" or "_disabled" variant of the sprite when there
  // is one, otherwise the same sprite darkened or greyed.
  void DrawSprite(const Affine& m, const Sprite& s, float alpha, ButtonLook look) {
    Color color = Mul(s.color, alpha);
    Rect r{-s.size.x / 2, -s.size.y / 2, s.size.x, s.size.y};
    float fill = std::clamp(s.fillAmount, 0.0f, 1.0f);
    if (fill <= 0) return;
    std::string name = Localised(s.spriteName);
    if (look != ButtonLook::Normal) {
      std::string variant = name + (look == ButtonLook::Pressed ? "_pressed" : "_disabled");
      bool hasVariant = !name.empty() && SpriteFor(variant, true).texture;
      if (hasVariant) name = variant;
      if (look == ButtonLook::Pressed && !hasVariant) color = {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
      if (look == ButtonLook::Disabled) {
        float grey = 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b;
        color = {grey + (color.r - grey) * 0.25f, grey + (color.g - grey) * 0.25f, grey + (color.b - grey) * 0.25f,
                 color.a};
      }
    }
    if (name.empty()) {
      Box(m, r, color, s.cornerRadius, fill);
      return;
    }
    SpriteTexture& tex = SpriteFor(name);
    if (!tex.texture) {
      Box(m, r, color, s.cornerRadius, fill);
      return;
    }
    if (s.radial && fill < 1) {
      RadialFill(m, r, tex.texture, color, fill);
      return;
    }
    std::vector<TexQuad> q;
    if (tex.border > 0 && tex.w > 0 && tex.h > 0) {
      NineSlice(q, r, tex.border, tex.border / tex.w, tex.border / tex.h, tex.border / tex.w, tex.border / tex.h);
    } else {
      q.push_back({r, {0, 0, 1, 1}});
    }
    if (fill < 1) ClipRight(q, r.x + r.width * fill);
    Quads(m, q, tex.texture, color);
  }

  // The part of a texture swept clockwise from twelve o'clock by `fill` of a turn: a fan from the
  // centre to points on the box's edge, close enough together that the chords stay outside the
  // circle the picture fits in.
  void RadialFill(const Affine& m, Rect r, SDL_Texture* texture, Color color, float fill) {
    constexpr int kSteps = 72;  // per turn
    const int steps = std::max(1, static_cast<int>(std::ceil(fill * kSteps)));
    const Vec2 c{r.x + r.width / 2, r.y + r.height / 2};
    const SDL_Color sc = ToSdl(color);
    auto vertex = [&](float angle) {
      // The ray from the centre at `angle` (clockwise from up) to the box's edge.
      float dx = std::sin(angle), dy = -std::cos(angle);
      float k = std::min(std::fabs(dx) > 1e-6f ? r.width / 2 / std::fabs(dx) : 1e9f,
                         std::fabs(dy) > 1e-6f ? r.height / 2 / std::fabs(dy) : 1e9f);
      Vec2 local{c.x + dx * k, c.y + dy * k};
      Vec2 p = m.Apply(local);
      return SDL_Vertex{{p.x, p.y}, sc, {(local.x - r.x) / r.width, (local.y - r.y) / r.height}};
    };
    std::vector<SDL_Vertex> v;
    Vec2 centre = m.Apply(c);
    v.push_back({{centre.x, centre.y}, sc, {0.5f, 0.5f}});
    const float turn = 2 * std::numbers::pi_v<float>;
    for (int i = 0; i <= steps; ++i) v.push_back(vertex(turn * fill * static_cast<float>(i) / steps));
    std::vector<int> idx;
    for (int i = 1; i <= steps; ++i) idx.insert(idx.end(), {0, i, i + 1});
    drawing.Geometry(texture, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
  }

  void DrawImage(const Affine& m, const Image& img, float alpha) {
    if (!img.HasTexture() || img.Pixels().size() < static_cast<size_t>(img.TextureWidth()) * img.TextureHeight() * 4)
      return;
    auto& e = images[&img];
    bool sameOwner = !e.alive.expired();
    if (!e.texture || !sameOwner || e.w != img.TextureWidth() || e.h != img.TextureHeight() || e.opaque != img.opaque) {
      if (e.texture) SDL_DestroyTexture(e.texture);
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
      Uint32 format = img.opaque ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_ABGR8888;
#else
      Uint32 format = img.opaque ? SDL_PIXELFORMAT_RGBX8888 : SDL_PIXELFORMAT_RGBA8888;
#endif
      e.texture = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_STREAMING, img.TextureWidth(), img.TextureHeight());
      e.w = img.TextureWidth();
      e.h = img.TextureHeight();
      e.opaque = img.opaque;
      e.alive = img.AliveToken();
      e.version = img.Version() + 1;  // forces the upload below
      if (!e.texture) {
        Log::Error(std::string("Image texture failed: ") + SDL_GetError());
        images.erase(&img);
        return;
      }
      SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
    e.lastFrame = frame;
    if (e.version != img.Version()) {
      SDL_UpdateTexture(e.texture, nullptr, img.Pixels().data(), img.TextureWidth() * 4);
      refilled.insert(e.texture);
      e.version = img.Version();
      ++stats.imageUploads;
    }
    Rect r{-img.size.x / 2, -img.size.y / 2, img.size.x, img.size.y};
    const Rect& uv = img.uvRect;
    auto xs = RepeatSpans(r.x, r.x + r.width, uv.x, uv.x + uv.width);
    auto ys = RepeatSpans(r.y, r.y + r.height, uv.y, uv.y + uv.height);
    std::vector<TexQuad> q;
    q.reserve(xs.size() * ys.size());
    for (const auto& sy : ys) {
      for (const auto& sx : xs) {
        // A reversed span (mirrored texture) gives a negative width; the quad corners follow it.
        q.push_back({{sx.from, sy.from, sx.to - sx.from, sy.to - sy.from},
                     {sx.uFrom, sy.uFrom, sx.uTo - sx.uFrom, sy.uTo - sy.uFrom}});
      }
    }
    // An opaque picture drawn at full strength (a camera preview, a video) covers what is under it:
    // copied rather than blended, which is the same picture for a fraction of the work.
    const Color tint = Mul(img.color, alpha);
    const bool copied = img.opaque && tint.a >= 1;
    SDL_SetTextureBlendMode(e.texture, copied ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Quads(m, q, e.texture, tint, copied);
  }

  void DrawMesh(const Affine& m, const Mesh& mesh, float alpha) {
    if (mesh.vertices.empty() || (mesh.indices.empty() && mesh.texturedIndices.empty())) return;
    int n = static_cast<int>(mesh.vertices.size());
    bool valid = mesh.indices.size() % 3 == 0 && mesh.texturedIndices.size() % 3 == 0;
    for (const auto* list : {&mesh.indices, &mesh.texturedIndices})
      for (int i : *list) valid = valid && i >= 0 && i < n;
    if (!valid) {
      if (warnedMeshes.insert(&mesh).second) Log::Warning("Mesh with bad triangles: " + mesh.object().Path());
      return;
    }
    Color tint = Mul(mesh.color, alpha);
    std::vector<SDL_Vertex> v;
    v.reserve(mesh.vertices.size());
    for (const auto& mv : mesh.vertices) {
      Vec2 p = m.Apply(mv.position);
      v.push_back({{p.x, p.y}, ToSdl(Mul(mv.color, tint)), {mv.uv.x, mv.uv.y}});
    }
    // A missing texture leaves its triangles in their colours only.
    if (!mesh.texturedIndices.empty()) {
      SDL_Texture* texture = mesh.texture.empty() ? nullptr : SpriteFor(mesh.texture).texture;
      drawing.Geometry(texture, v.data(), n, mesh.texturedIndices.data(),
                       static_cast<int>(mesh.texturedIndices.size()));
    }
    if (!mesh.indices.empty())
      drawing.Geometry(nullptr, v.data(), n, mesh.indices.data(), static_cast<int>(mesh.indices.size()));
  }

  void DrawSlider(const Affine& m, const Slider& s, float alpha) {
    float h = s.size.y, w = s.size.x;
    float track = std::max(6.0f, h * 0.35f);
    Rect r{-w / 2, -track / 2, w, track};
    Box(m, r, Mul(Mul(s.color, kMuted), alpha), track / 2);
    float v = std::clamp(s.value(), 0.0f, 1.0f);
    if (v > 0) Box(m, r, Mul(Mul(s.color, s.fillColor), alpha), track / 2, v);
    float knob = std::max(track, h * 0.45f);
    Disc(m, {-w / 2 + w * v, 0}, knob, Mul(s.color, alpha));
  }

  void DrawToggle(const Affine& m, const Toggle& t, float alpha) {
    float w = t.size.x, h = t.size.y;
    Rect r{-w / 2, -h / 2, w, h};
    Box(m, r, Mul(Mul(t.color, t.value() ? kAccent : kMuted), alpha), h / 2);
    float knob = h * 0.38f;
    float x = t.value() ? w / 2 - h / 2 : -w / 2 + h / 2;
    Disc(m, {x, 0}, knob, Mul(Color{1, 1, 1, t.color.a}, alpha));
  }

  void DrawTextInput(const Affine& m, const TextInput& input, float alpha) {
    float w = input.size.x, h = input.size.y;
    Rect r{-w / 2, -h / 2, w, h};
    bool focused = TextInput::Focused() == &input;
    float radius = std::min(12.0f, h / 2);
    if (focused) Box(m, {r.x - 3, r.y - 3, r.width + 6, r.height + 6}, Mul(kAccent, alpha * input.color.a), radius + 3);
    Box(m, r, Mul(input.color, alpha), radius);
    Color ink = Mul(TextOn(input.color), alpha * input.color.a);
    float pad = std::min(16.0f, w / 8);
    Rect inner{r.x + pad, r.y, std::max(0.0f, w - 2 * pad), h};
    float end = inner.x;
    if (!input.value().empty()) {
      end = TextIn(m, inner, input.value(), input.fontSize, FontFace::Body, false, TTF_WRAPPED_ALIGN_LEFT, ink, true);
    } else if (!input.placeholder.empty()) {
      TextIn(m, inner, Translation::Translate(input.placeholder), input.fontSize, FontFace::Body, false,
             TTF_WRAPPED_ALIGN_LEFT, Mul(ink, 0.45f), true);
    }
    if (focused) {
      double phase = std::fmod(now, 1.0);  // the cursor shows for 0.6 s of every second
      ChangesAt(now - phase + (phase < 0.6 ? 0.6 : 1.0));
    }
    if (focused && std::fmod(now, 1.0) < 0.6) {
      float ch = input.fontSize * 1.15f;
      Box(m, {std::min(end + 2, inner.x + inner.width), -ch / 2, 2, ch}, ink);
    }
  }

  void DrawPopupList(const Affine& m, const PopupList& list, float alpha) {
    float w = list.size.x, h = list.size.y;
    Rect r{-w / 2, -h / 2, w, h};
    Box(m, r, Mul(list.color, alpha), std::min(12.0f, h / 2));
    Color ink = Mul(TextOn(list.color), alpha * list.color.a);
    float pad = std::min(16.0f, w / 8);
    float arrow = std::min(h * 0.3f, 14.0f);
    Rect inner{r.x + pad, r.y, std::max(0.0f, w - 3 * pad - arrow), h};
    int size = std::clamp(static_cast<int>(h * 0.5f), 12, 40);
    TextIn(m, inner, Translation::Translate(list.value()), size, FontFace::Body, false, TTF_WRAPPED_ALIGN_LEFT, ink,
           true);
    // The little "opens a list" triangle on the right.
    float cx = r.x + w - pad - arrow / 2;
    Vec2 p[3] = {m.Apply({cx - arrow / 2, -arrow / 4}), m.Apply({cx + arrow / 2, -arrow / 4}),
                 m.Apply({cx, arrow / 3})};
    SDL_Color c = ToSdl(ink);
    SDL_Vertex v[3] = {{{p[0].x, p[0].y}, c, {0, 0}}, {{p[1].x, p[1].y}, c, {0, 0}}, {{p[2].x, p[2].y}, c, {0, 0}}};
    drawing.Geometry(nullptr, v, 3, nullptr, 0);
  }

  static int WrapWidth(const Label& l) { return l.wrap && l.size.x > 0 ? static_cast<int>(l.size.x) : 0; }

  void DrawLabel(const Affine& m, const Label& l, float alpha) {
    if (l.text.empty()) return;
    Rect r{-l.size.x / 2, -l.size.y / 2, l.size.x, l.size.y};
    FittedText f = fitter.Fit(l, outputScale.y);
    int align = AlignOf(l.alignment);
    if (!f.HasIcons()) {
      TextIn(m, r, f.text, f.fontSize, f.face, l.wrap, align, Mul(l.color, alpha));
      return;
    }
    // Words and icons in one line, placed as one text would be.
    float x = r.x + (r.width - f.width) / 2;
    if (align == TTF_WRAPPED_ALIGN_LEFT) x = r.x;
    if (align == TTF_WRAPPED_ALIGN_RIGHT) x = r.x + r.width - f.width;
    for (const TextRun& run : f.runs) {
      if (!run.icon.empty()) {
        SpriteTexture& icon = SpriteFor(run.icon);
        float side = f.height;
        if (icon.texture)
          Quads(m, {{{x, -side / 2, side, side}, {0, 0, 1, 1}}}, icon.texture, {1, 1, 1, l.color.a * alpha});
        x += side;
        continue;
      }
      const TextTexture* t = Text(run.text, f.fontSize, f.face, 0, align);
      if (!t) continue;
      Quads(m, {{{x, -t->h / 2, t->w, t->h}, {0, 0, 1, 1}}}, t->texture, Mul(l.color, alpha));
      x += t->w;
    }
  }

  // Makes what the labels and sprites of `object` and everything under it, shown or hidden, would
  // draw with (the text as fitted and translated, so a switch of language prepares the new words);
  // keeps the textures already made from being dropped as unused. False once `until` passed with
  // work left. A nearly full text cache ends it as done: making more would only push out what the
  // screen draws.
  bool Prepare(const Object& object, std::chrono::steady_clock::time_point until) {
    for (auto& c : object.components()) {
      if (auto* label = dynamic_cast<const Label*>(c.get())) {
        if (label->text.empty()) continue;
        if (texts.size() + 16 >= kLabelCacheLimit) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        FittedText f = fitter.Fit(*label, outputScale.y);
        int align = AlignOf(label->alignment);
        if (!f.HasIcons()) {
          Text(f.text, f.fontSize, f.face, WrapWidth(*label), align);
          continue;
        }
        for (const TextRun& run : f.runs) {
          if (run.icon.empty())
            Text(run.text, f.fontSize, f.face, 0, align);
          else
            SpriteFor(run.icon);
        }
      } else if (auto* sprite = dynamic_cast<const Sprite*>(c.get())) {
        if (sprite->spriteName.empty()) continue;
        if (std::chrono::steady_clock::now() >= until) return false;
        SpriteFor(sprite->spriteName);
      }
    }
    for (auto& child : object.children())
      if (!Prepare(*child, until)) return false;
    return true;
  }

  void DrawObject(const LayoutItem& item) {
    if (item.alpha <= 0.001f) return;
    for (auto& c : item.object->components()) {
      Component* comp = c.get();
      if (!comp->IsRunning()) continue;
      if (auto* s = dynamic_cast<Sprite*>(comp)) {
        DrawSprite(item.world, *s, item.alpha, item.look);
      } else if (auto* img = dynamic_cast<Image*>(comp)) {
        DrawImage(item.world, *img, item.alpha);
      } else if (auto* mesh = dynamic_cast<Mesh*>(comp)) {
        DrawMesh(item.world, *mesh, item.alpha);
      } else if (auto* slider = dynamic_cast<Slider*>(comp)) {
        DrawSlider(item.world, *slider, item.alpha);
      } else if (auto* toggle = dynamic_cast<Toggle*>(comp)) {
        DrawToggle(item.world, *toggle, item.alpha);
      } else if (auto* input = dynamic_cast<TextInput*>(comp)) {
        DrawTextInput(item.world, *input, item.alpha);
      } else if (auto* list = dynamic_cast<PopupList*>(comp)) {
        DrawPopupList(item.world, *list, item.alpha);
      } else if (auto* label = dynamic_cast<Label*>(comp)) {
        DrawLabel(item.world, *label, item.alpha);
      }
    }
  }

  void DrawCanvasBackground(const Canvas& canvas) {
    Color bg = canvas.background;
    if (bg.a <= 0) return;
    drawing.Fill({Byte(bg.r), Byte(bg.g), Byte(bg.b), Byte(bg.a)});
  }

  void DrawToast(const ScreenLayout& layout) {
    if (toastShowing && now - toastStart >= toast.seconds) toastShowing = false;
    if (!toastShowing) {
      std::lock_guard lock(gToastMutex);
      if (gToasts.empty()) return;
      toast = gToasts.front();
      gToasts.pop_front();
      toastStart = now;
      toastShowing = true;
    }
    double age = now - toastStart;
    double fade = std::min(1.0, (toast.seconds - age) / 0.3);  // shown at once, faded out
    ChangesAt(fade < 1 ? now : toastStart + toast.seconds - 0.3);
    float a = static_cast<float>(std::clamp(fade, 0.0, 1.0));
    const int size = 26;
    // Wrapped text comes back as wide as the wrap length: wrap only what does not fit one line.
    int wrap = 0, lineWidth = 0;
    const std::string shown = Translation::Translate(toast.text);
    if (TTF_Font* font = Font(TextFitter::Pixels(size, outputScale.y), FontFace::Body);
        font && TTF_SizeUTF8(font, shown.c_str(), &lineWidth, nullptr) == 0)
      wrap = lineWidth / std::clamp(outputScale.y, 0.25f, 4.0f) > 880 ? 880 : 0;
    const TextTexture* t = Text(shown, size, FontFace::Body, wrap, TTF_WRAPPED_ALIGN_CENTER);
    if (!t) return;
    float w = t->w + 56.0f, h = t->h + 28.0f;
    // Low on the screen, or wherever else it hides no control.
    constexpr float kW = ScreenLayout::kWidth, kH = ScreenLayout::kHeight;
    Vec2 at = layout.FreeSpot(
        {w, h}, {{kW / 2, kH - 70 - h / 2}, {kW / 2, kH - 16 - h / 2}, {kW / 2, 16 + h / 2}, {kW / 2, kH / 2}});
    Affine m{1, 0, 0, 1, at.x, at.y};
    Box(m, {-w / 2, -h / 2, w, h}, {0.08f, 0.08f, 0.10f, 0.92f * a}, std::min(h / 2, 24.0f));
    Quads(m, {{{-t->w / 2, -t->h / 2, t->w, t->h}, {0, 0, 1, 1}}}, t->texture, {0.97f, 0.96f, 0.93f, a});
  }

  void Compose(Engine& engine);
  void Submit(const SDL_Rect* clip = nullptr, int first = -1);

  void SweepImages(bool all) {
    for (auto it = images.begin(); it != images.end();) {
      bool dead = it->second.alive.expired();
      if (dead || (all && it->second.lastFrame != frame)) {
        SDL_DestroyTexture(it->second.texture);
        it = images.erase(it);
      } else {
        ++it;
      }
    }
  }
};

Renderer::Renderer(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>(renderer)) {}
Renderer::~Renderer() = default;

void Renderer::Impl::Compose(Engine& engine) {
  ++frame;
  now = engine.Time().RealTime();
  drawing.Clear();
  refilled.clear();
  nextChange = std::numeric_limits<double>::infinity();
  SDL_RenderGetScale(sdl, &outputScale.x, &outputScale.y);
  ScreenLayout layout(engine);
  const auto& items = layout.items();
  stats.drawnObjects = static_cast<int>(items.size());
  if (items.empty()) {
    Canvas none;  // nothing to show yet: the plain app background, not black
    DrawCanvasBackground(none);
  }
  for (const auto& item : items) {
    if (item.canvas) DrawCanvasBackground(*item.canvas);
    DrawObject(item);
  }
  DrawToast(layout);
  EvictTexts(false);
  SweepImages(false);
}

void Renderer::Impl::Submit(const SDL_Rect* clip, int first) {
  drawing.Submit(sdl, clip, first);
  std::swap(drawing, shown);
  invalid = false;
  ++stats.framesDrawn;
  if (clip) ++stats.framesDrawnInPart;
}

void Renderer::Draw(Engine& engine) {
  impl_->Compose(engine);
  impl_->Submit();
}

bool Renderer::DrawIfChanged(Engine& engine) {
  Impl& r = *impl_;
  r.Compose(engine);
  SDL_Rect area{0, 0, 0, 0};
  int hiddenBefore = -1;
  // Copied rectangles are exact where the render scale is 1 (the window at the canvas size).
  const bool exact = r.outputScale.x == 1 && r.outputScale.y == 1;
  const bool inPart =
      !r.invalid && r.keepsPixels && r.drawing.ChangedArea(r.shown, r.refilled, exact, &area, &hiddenBefore);
  const bool same = r.refilled.empty() && r.drawing == r.shown;
  if (!r.invalid && (same || (inPart && (area.w <= 0 || area.h <= 0)))) {
    ++r.stats.framesSkipped;
    return false;
  }
  // Most of the screen changed: drawing it whole costs no more.
  const bool whole = !inPart || area.w * area.h > ScreenLayout::kWidth * ScreenLayout::kHeight / 2;
  r.Submit(whole ? nullptr : &area, whole ? -1 : hiddenBefore);
  return true;
}

bool Renderer::Prepare(Engine& engine, double seconds) {
  Impl& r = *impl_;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
  SDL_RenderGetScale(r.sdl, &r.outputScale.x, &r.outputScale.y);  // texts are made at the scale drawn
  for (Object* root : engine.Roots())
    if (root && !r.Prepare(*root, until)) return false;
  return true;
}

void Renderer::Invalidate() { impl_->invalid = true; }

double Renderer::NextChangeAt() const { return impl_->nextChange; }

void Renderer::Present() { SDL_RenderPresent(impl_->sdl); }

bool Renderer::SaveScreenshot(const std::string& pngPath) {
  SDL_Renderer* sdl = impl_->sdl;
  // The whole output is read without the canvas scaling (whose rounding SDL applies to the read
  // rectangle, which can then outgrow the buffer), and the canvas is cut out of it.
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(sdl, &ow, &oh);
  SDL_RenderSetLogicalSize(sdl, 0, 0);
  SDL_RenderSetViewport(sdl, nullptr);
  SDL_Surface* all = ow > 0 && oh > 0 ? SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
  bool ok = all && SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, all->pixels, all->pitch) == 0;
  SDL_RenderSetLogicalSize(sdl, ScreenLayout::kWidth, ScreenLayout::kHeight);
  SDL_Surface* s = nullptr;
  if (ok) {
    double k = std::min(double(ow) / ScreenLayout::kWidth, double(oh) / ScreenLayout::kHeight);
    // Rounded down and centred, as SDL places the letterboxed canvas.
    SDL_Rect canvas{0, 0, std::clamp(int(std::floor(ScreenLayout::kWidth * k)), 1, ow),
                    std::clamp(int(std::floor(ScreenLayout::kHeight * k)), 1, oh)};
    canvas.x = (ow - canvas.w) / 2;
    canvas.y = (oh - canvas.h) / 2;
    s = SDL_CreateRGBSurfaceWithFormat(0, canvas.w, canvas.h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_SetSurfaceBlendMode(all, SDL_BLENDMODE_NONE);
    ok = s && SDL_BlitSurface(all, &canvas, s, nullptr) == 0;
  }
  if (all) SDL_FreeSurface(all);
  if (ok) {
    std::error_code ec;
    auto target = std::filesystem::path(pngPath);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // Written beside the target and renamed, so a reader never sees half a file.
    auto temp = target;
    temp += ".part";
    ok = IMG_SavePNG(s, temp.string().c_str()) == 0;
    if (ok) {
      std::filesystem::rename(temp, target, ec);
      ok = !ec;
    }
    if (!ok) std::filesystem::remove(temp, ec);
  }
  if (!ok) Log::Error(std::string("Screenshot failed: ") + pngPath + " " + SDL_GetError());
  if (s) SDL_FreeSurface(s);
  return ok;
}

void Renderer::ReleaseUnusedTextures() {
  Impl& r = *impl_;
  r.EvictTexts(true);
  r.SweepImages(true);
  for (auto it = r.sprites.begin(); it != r.sprites.end();) {
    if (it->second.lastFrame != r.frame) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = r.sprites.erase(it);
    } else {
      ++it;
    }
  }
}

std::string Renderer::CurrentToast() const { return impl_->toastShowing ? impl_->toast.text : std::string(); }
const Renderer::Stats& Renderer::stats() const { return impl_->stats; }
SDL_Renderer* Renderer::sdl() const { return impl_->sdl; }
