/*
 * Puts the empty CustomInput function in the dispatcher's hook, on first run or through the
 * SetCustomInput operation.
 */
#include "scanning/custom_input_camera.h"

void CustomInputCamera::SetCustomInput() { UiInputDispatcher::customInput = &CustomInputCamera::CustomInput; }

void CustomInputCamera::Describe(TypeBuilder<CustomInputCamera>& t) {
  t.Op(
      "SetCustomInput", [](CustomInputCamera&, const Value&) { SetCustomInput(); }, false);
}
