/*
 * A component without state that offers quitting as a named operation.
 */
#pragma once
// Ends the app.
#include "engine/component.h"
#include "engine/registry.h"

class Quit : public Component {
 public:
  void QuitApp();
  static void Describe(TypeBuilder<Quit>& t);
};
