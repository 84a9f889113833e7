#pragma once
// Debug panel: buttons that drive the game data manager by fixed amounts. Its entry button shows
// only in a debug build, with QUIMBARO_DEBUG_PANEL=1, or when the app allows it; the operations
// work either way, so scripted runs can call them.
#include "engine/component.h"
#include "engine/ref.h"

class Object;
template <class T>
class TypeBuilder;

class PanelDebug : public Component {
 public:
  Ref<Object> entry;    // the button that opens the panel
  Ref<Object> content;  // the panel itself, closed at start

  static bool Allowed();
  static void SetAllowed(bool allowed);

  void AddRank();
  void AddCredits();
  void AddPC();
  void AddExp();
  // Rank back to 0 without the rank callback and without saving: displays keep the old rank.
  void Reset();
  void Show();
  void Hide();

  static void Describe(TypeBuilder<PanelDebug>& t);

 protected:
  void OnCreated() override;
};
