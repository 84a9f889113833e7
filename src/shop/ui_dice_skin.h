#pragma once
// Draws the die of this object (its DiceView) in the skin the player uses, and follows every later
// choice while enabled. With no skin chosen, or one the shop does not sell, the die keeps the look
// the scene gave it.
#include "engine/callback.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "play/dice_look.h"

class DiceView;
template <class T>
class TypeBuilder;

class UiDiceSkin : public Component {
 public:
  Ref<DiceView> view;  // none: the DiceView on this object

  void ApplyCurrentSkin();

  static void Describe(TypeBuilder<UiDiceSkin>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  DiceLook sceneLook_;
  Subscription skinSelected_;
};
