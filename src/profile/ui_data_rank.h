#pragma once
// Shows the current rank's name and badge while enabled and follows OnChangeRank.
#include "engine/callback.h"
#include "engine/ref.h"
#include "engine/component.h"

class Label;
class Sprite;
struct RankInfo;
template <class T>
class TypeBuilder;

class UiDataRank : public Component {
 public:
  Ref<Label> rankText;
  Ref<Sprite> rankSprite;

  void UpdateRank(const RankInfo& rank);

  static void Describe(TypeBuilder<UiDataRank>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Subscription subscription_;
};
