// Registers the UI framework's component types.
#include "engine/registry.h"
#include "ui/loader_manager.h"
#include "ui/modal_panel_controller.h"
#include "ui/panel_loading.h"
#include "ui/panel_tutorial.h"
#include "ui/panels.h"
#include "ui/quit.h"
#include "ui/return_button.h"
#include "ui/scene_load_manager.h"
#include "ui/scroll_texture.h"
#include "ui/simple_event.h"
#include "ui/tween_concurrent.h"
#include "ui/tween_sequence.h"
#include "ui/tween_time.h"
#include "ui/ui_limit_click_time.h"
#include "ui/ui_navigation_controller.h"

// Each type is added under a string equal to its class name, unusual spellings such as
// PanelDialyReward included. A new component of this framework needs its header above and its own
// line here.
void RegisterUiComponents() {
  // TweenGroup is abstract, since OnTweenFinished is pure virtual, so no object can hold a bare
  // one. Its Describe is where `tweeners` is exposed; the two groups below describe just their own
  // counters.
  Registry::Add<TweenGroup>("TweenGroup");
  Registry::Add<TweenConcurrent>("TweenConcurrent");
  Registry::Add<TweenSequence>("TweenSequence");
  Registry::Add<TweenTime>("TweenTime");
  Registry::Add<UINavigationController>("UINavigationController");
  Registry::Add<UIPanelController>("UIPanelController");
  // From here to PanelFinalRanking the classes have empty bodies, so the type and its registered
  // name are all that tell these panels apart.
  Registry::Add<PanelGift>("PanelGift");
  Registry::Add<PanelInfo>("PanelInfo");
  Registry::Add<PanelJoining>("PanelJoining");
  Registry::Add<PanelPause>("PanelPause");
  Registry::Add<PanelRank>("PanelRank");
  Registry::Add<PanelSettings>("PanelSettings");
  Registry::Add<PanelTorneoMenu>("PanelTorneoMenu");
  Registry::Add<PanelFinalRanking>("PanelFinalRanking");
  // This one derives from Component directly, so it has none of the members of UIPanelController.
  Registry::Add<PanelDialyReward>("PanelDialyReward");
  Registry::Add<ModalPanelController>("ModalPanelController");
  Registry::Add<ReturnButton>("ReturnButton");
  Registry::Add<Quit>("Quit");
  Registry::Add<SceneLoadManager>("SceneLoadManager");
  Registry::Add<LoaderManager>("LoaderManager");
  Registry::Add<PanelLoading>("PanelLoading");
  Registry::Add<PanelTutorial>("PanelTutorial");
  Registry::Add<SimpleEvent>("SimpleEvent");
  Registry::Add<UILimitClickTime>("UILimitClickTime");
  Registry::Add<ScrollTexture>("ScrollTexture");
}
