// Registers the toolkit's component types.
#include "engine/registry.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/click_area.h"
#include "toolkit/grid.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/mesh.h"
#include "toolkit/panel.h"
#include "toolkit/popup_list.h"
#include "toolkit/show_hide.h"
#include "toolkit/slider.h"
#include "toolkit/sprite.h"
#include "toolkit/text_input.h"
#include "toolkit/toggle.h"
#include "toolkit/tween_player.h"
#include "toolkit/value_tweens.h"

// Ties each C++ type to the text name beside it, spelled the same as the class. Nothing registers
// itself from its own header here, so a new toolkit component needs both its include above and a
// line in this function. The types are registered when this function is called, not at static
// initialization.
void RegisterToolkitComponents() {
  // Widget has no include of its own here: it comes in through headers such as label.h. It gets
  // its own entry besides the classes derived from it.
  Registry::Add<Widget>("Widget");
  Registry::Add<Label>("Label");
  Registry::Add<Sprite>("Sprite");
  Registry::Add<Image>("Image");
  Registry::Add<Mesh>("Mesh");
  Registry::Add<Panel>("Panel");
  Registry::Add<Canvas>("Canvas");
  Registry::Add<ClickArea>("ClickArea");
  Registry::Add<Button>("Button");
  Registry::Add<Toggle>("Toggle");
  Registry::Add<Slider>("Slider");
  Registry::Add<PopupList>("PopupList");
  Registry::Add<TextInput>("TextInput");
  Registry::Add<Grid>("Grid");
  Registry::Add<ShowHide>("ShowHide");
  Registry::Add<Tween>("Tween");
  Registry::Add<ColorTween>("ColorTween");
  Registry::Add<AlphaTween>("AlphaTween");
  Registry::Add<RotationTween>("RotationTween");
  Registry::Add<PositionTween>("PositionTween");
  Registry::Add<ScaleTween>("ScaleTween");
  Registry::Add<PlacementTween>("PlacementTween");
  Registry::Add<TweenPlayer>("TweenPlayer");
}
