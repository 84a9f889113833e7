/*
 * Enters the dice, countdown and panel component classes into the engine's registry, each under a
 * text name.
 */
#include "play/components.h"

#include "engine/registry.h"
#include "play/counter_manager.h"
#include "play/dice_controller.h"
#include "play/dice_trigger_manager.h"
#include "play/dice_view.h"
#include "play/panel_reverse_count.h"
#include "play/ui_countdown_ring.h"

// Each string spells its class name exactly, but renaming a class in code leaves the string as it
// was.
void RegisterPlayComponents() {
  Registry::Add<CounterManager>("CounterManager");
  Registry::Add<DiceController>("DiceController");
  Registry::Add<DiceTriggerManager>("DiceTriggerManager");
  Registry::Add<DiceView>("DiceView");
  Registry::Add<PanelReverseCount>("PanelReverseCount");
  Registry::Add<UiCountdownRing>("UiCountdownRing");
}
