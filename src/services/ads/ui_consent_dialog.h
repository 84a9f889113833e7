#pragma once
// Asks the player, in one tap either way, whether advertising may use their data, and hands the
// answer to the advertising manager, which stores it. With askOnStart (the main menu) it asks on
// the first start only; the settings screen asks again through Ask. Declining changes nothing else.
#include "engine/component.h"
#include "engine/hook.h"

template <class T>
class TypeBuilder;

class UiConsentDialog : public Component {
 public:
  bool askOnStart = false;
  Hook<> OnAsked;     // the dialog came on screen
  Hook<> OnAnswered;  // the player answered
  Hook<> OnReady;     // with askOnStart: the start-up question is settled (answered now or before)

  void Ask();
  void Accept() { Answer(true); }
  void Decline() { Answer(false); }

  static void Describe(TypeBuilder<UiConsentDialog>& t);

 protected:
  void OnFirstRun() override;

 private:
  void Answer(bool granted);
  bool askedOnStart_ = false;
};
