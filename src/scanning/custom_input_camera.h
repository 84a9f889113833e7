#pragma once
// Installs an empty custom-input callback in the input dispatcher, so that the camera screens
// take no extra input handling.
#include <functional>

#include "engine/registry.h"

// The UI's custom-input hook: called for each input event when set.
struct UiInputDispatcher {
  static inline std::function<void()> customInput;
};

class CustomInputCamera : public Component {
 public:
  static void SetCustomInput();
  static void CustomInput() {}
  static void Describe(TypeBuilder<CustomInputCamera>& t);

 protected:
  void OnFirstRun() override { SetCustomInput(); }
};
