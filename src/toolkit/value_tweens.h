#pragma once
// The tweens that animate one value of their object: colour, alpha, rotation, position, scale,
// and a placement between two reference objects.
#include "engine/math.h"
#include "engine/ref.h"
#include "toolkit/tween.h"

class ColorTween : public Tween {
 public:
  Color from, to;
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;
  static void Describe(TypeBuilder<ColorTween>& t);

 protected:
  void OnUpdate(float f, bool) override;
};

// Fades the widget on its object, or the panel when there is no widget.
class AlphaTween : public Tween {
 public:
  float from = 1, to = 1;
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;
  static void Describe(TypeBuilder<AlphaTween>& t);

 protected:
  void OnUpdate(float f, bool) override;

 private:
  float Current() const;
};

class RotationTween : public Tween {
 public:
  Vec3 from, to;
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;
  static void Describe(TypeBuilder<RotationTween>& t);

 protected:
  void OnUpdate(float f, bool) override;
};

class PositionTween : public Tween {
 public:
  Vec3 from, to;
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;
  static void Describe(TypeBuilder<PositionTween>& t);

 protected:
  void OnUpdate(float f, bool) override;
};

class ScaleTween : public Tween {
 public:
  Vec3 from{1, 1, 1}, to{1, 1, 1};
  void SetStartToCurrentValue() override;
  void SetEndToCurrentValue() override;
  static void Describe(TypeBuilder<ScaleTween>& t);

 protected:
  void OnUpdate(float f, bool) override;
};

// Moves between the local placements (position, rotation, scale) of two reference objects.
class PlacementTween : public Tween {
 public:
  Ref<Object> from;
  Ref<Object> to;
  static void Describe(TypeBuilder<PlacementTween>& t);

 protected:
  void OnUpdate(float f, bool) override;
};
