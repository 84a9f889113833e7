/*
 * Hands a whole number from the push payload to the CounterManager as its start value; an empty
 * payload changes nothing, and other unusable input is logged and dropped.
 */
#include "play/panel_reverse_count.h"

#include "engine/log.h"
#include "engine/object.h"
#include "play/counter_manager.h"

void PanelReverseCount::OnPanelPushed(const Value& payload) {
  if (payload.Empty()) return;
  auto* counter = object().GetComponent<CounterManager>();
  const auto& j = payload.JsonValue();
  if (!counter || !j || !j->is_number_integer()) {
    Log::Warning("Countdown panel: the start value must be a whole number of seconds");
    return;
  }
  counter->SetDefaultTimer(j->get<int>());
}
