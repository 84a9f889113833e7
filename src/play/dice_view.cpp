#include "play/dice_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/object.h"
#include "platform/physics/pose.h"
#include "toolkit/mesh.h"

namespace {
constexpr float kViewer = 4.0f;  // camera distance in die edges: mild perspective
constexpr int kPipSegments = 14;
constexpr float kPipRadius = 0.085f;

struct FaceFrame {
  Vec3 normal, u, v;  // u, v: the face's own right and up directions
};

// Face n on the die: 1 front (+z), 6 back, 2 top (+y), 5 bottom, 3 right (+x), 4 left.
FaceFrame Frame(int face) {
  switch (face) {
    case 1:
      return {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    case 6:
      return {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}};
    case 2:
      return {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    case 5:
      return {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    case 3:
      return {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    default:
      return {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  }
}

// Pip centres on a face, in face units (-0.5 to 0.5).
std::vector<Vec2> Pips(int face) {
  const float a = 0.26f;
  switch (face) {
    case 1:
      return {{0, 0}};
    case 2:
      return {{-a, -a}, {a, a}};
    case 3:
      return {{-a, -a}, {0, 0}, {a, a}};
    case 4:
      return {{-a, -a}, {a, a}, {-a, a}, {a, -a}};
    case 5:
      return {{-a, -a}, {a, a}, {-a, a}, {a, -a}, {0, 0}};
    default:
      return {{-a, -a}, {-a, 0}, {-a, a}, {a, -a}, {a, 0}, {a, a}};
  }
}

Color Shade(Color c, float light) { return {c.r * light, c.g * light, c.b * light, c.a}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

Vec3 DiceView::FaceNormal(int face) { return Frame(face).normal; }

void DiceView::Redraw() {
  auto* mesh = object().GetComponent<Mesh>();
  if (!mesh) return;
  const PhysicsQuat turn = dice ? QuatFromEuler(dice->transform.rotation) : PhysicsQuat{};
  const float px = edge > 0 ? edge : 0.6f * std::min(mesh->size.x, mesh->size.y);
  const Vec3 light = [] {
    Vec3 l{-0.3f, 0.45f, 0.85f};
    const float n = std::sqrt(Dot(l, l));
    return l * (1 / n);
  }();

  // A die-space point to mesh pixels: turned, then seen from +z (screen y grows downwards).
  auto project = [&](const Vec3& p) {
    const Vec3 q = Rotate(turn, p);
    const float s = px * kViewer / (kViewer - q.z);
    return Vec2{q.x * s, -q.y * s};
  };

  std::vector<MeshVertex> vertices;
  std::vector<int> indices;
  std::vector<int> texturedIndices;
  // Corners in the face's order (lower left first), so uv spans the texture once per face.
  auto quad = [&](const std::array<Vec3, 4>& corners, Color color, std::vector<int>& into) {
    static constexpr Vec2 kUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const int base = static_cast<int>(vertices.size());
    for (size_t k = 0; k < 4; ++k) vertices.push_back({project(corners[k]), color, kUv[k]});
    into.insert(into.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  auto disc = [&](const Vec3& centre, const Vec3& u, const Vec3& v, float r, Color color) {
    const int base = static_cast<int>(vertices.size());
    vertices.push_back({project(centre), color, {}});
    for (int k = 0; k < kPipSegments; ++k) {
      const float t = 6.2831853f * k / kPipSegments;
      vertices.push_back({project(centre + u * (r * std::cos(t)) + v * (r * std::sin(t))), color, {}});
    }
    for (int k = 0; k < kPipSegments; ++k)
      indices.insert(indices.end(), {base, base + 1 + k, base + 1 + (k + 1) % kPipSegments});
  };

  // Only faces turned towards the viewer are drawn; a cube's visible faces never overlap. The
  // border is a frame around each face, so a textured face (drawn first) is never covered by it.
  const bool textured = !texture.empty();
  for (int face = 1; face <= 6; ++face) {
    const FaceFrame f = Frame(face);
    const Vec3 n = Rotate(turn, f.normal);
    const Vec3 towardsEye = Vec3{0, 0, kViewer} - n * 0.5f;
    if (Dot(n, towardsEye) <= 0) continue;
    const float lit = 0.6f + 0.4f * std::max(0.0f, Dot(n, light));
    const Vec3 c = f.normal * 0.5f;
    auto corner = [&](float a, float b, float inset) { return c + f.u * (a * inset) + f.v * (b * inset); };
    const float inset = 0.9f;
    const std::array<std::pair<float, float>, 4> square = {
        {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
    const Color border = Shade(borderColor, lit);
    for (size_t k = 0; k < 4; ++k) {
      auto [a0, b0] = square[k];
      auto [a1, b1] = square[(k + 1) % 4];
      quad({corner(a0, b0, 1), corner(a1, b1, 1), corner(a1, b1, inset), corner(a0, b0, inset)}, border, indices);
    }
    std::array<Vec3, 4> inner;
    for (size_t k = 0; k < 4; ++k) inner[k] = corner(square[k].first, square[k].second, inset);
    quad(inner, Shade(faceColor, lit), textured ? texturedIndices : indices);
    const Color pip = Shade(face == 1 ? pipColor : pipsColor, lit);
    for (const Vec2& p : Pips(face)) disc(c + f.u * p.x + f.v * p.y, f.u, f.v, kPipRadius, pip);
  }
  mesh->vertices = std::move(vertices);
  mesh->indices = std::move(indices);
  mesh->texturedIndices = std::move(texturedIndices);
  mesh->texture = texture;
}

DiceLook DiceView::Look() const { return {faceColor, borderColor, pipColor, pipsColor, texture}; }

void DiceView::SetLook(const DiceLook& look) {
  faceColor = look.faceColor;
  borderColor = look.borderColor;
  pipColor = look.pipColor;
  pipsColor = look.pipsColor;
  texture = look.texture;
  Redraw();
}

void DiceView::Describe(TypeBuilder<DiceView>& t) {
  t.Field("dice", &DiceView::dice)
      .Field("edge", &DiceView::edge)
      .Field("faceColor", &DiceView::faceColor)
      .Field("borderColor", &DiceView::borderColor)
      .Field("pipColor", &DiceView::pipColor)
      .Field("pipsColor", &DiceView::pipsColor)
      .Field("texture", &DiceView::texture)
      .Op("Redraw", &DiceView::Redraw);
}
