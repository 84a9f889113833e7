#pragma once
// Holds the top bar's balance labels; RefreshInfo puts the live balances on them (the shop calls
// it after granting credits, the bar itself whenever it is enabled).
#include "engine/ref.h"
#include "engine/singleton.h"

class Label;
template <class T>
class TypeBuilder;

class InfoPlayerTopBarManager : public Singleton<InfoPlayerTopBarManager> {
 public:
  Ref<Label> creditsText;
  Ref<Label> premiumCreditsText;

  void RefreshInfo();

  static void Describe(TypeBuilder<InfoPlayerTopBarManager>& t);

 protected:
  void OnEnabled() override;
};
