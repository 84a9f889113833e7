#pragma once
// Typed code entry of the simple scanner screen; sits on the text input's object.
#include "engine/registry.h"

class InputCode : public Component {
 public:
  void SubmitQR();
  void ClearInput();
  static void Describe(TypeBuilder<InputCode>& t);
};
