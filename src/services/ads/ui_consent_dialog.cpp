/*
 * Puts the consent question to the player and passes the answer to AdvertisingManager. OnFirstRun
 * either asks or hides the dialog at once; Answer hides it afterwards.
 */
#include "services/ads/ui_consent_dialog.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "services/ads/advertising_manager.h"

void UiConsentDialog::OnFirstRun() {
  auto* manager = AdvertisingManager::Instance();
  // Without a manager the question is skipped, yet OnReady is still raised below, so whatever
  // waits for it can go on.
  if (askOnStart && manager && !manager->ConsentAnswer()) {
    askedOnStart_ = true;
    Ask();
    return;
  }
  object().SetActive(false);
  if (askOnStart) OnReady.Raise();
}

void UiConsentDialog::Ask() {
  object().SetActive(true);
  OnAsked.Raise();
}

void UiConsentDialog::Answer(bool granted) {
  auto* manager = AdvertisingManager::Instance();
  if (!manager) {
    Log::Error("Consent: no AdvertisingManager to take the answer");
  } else {
    manager->AnswerConsent(granted);
  }
  object().SetActive(false);
  OnAnswered.Raise();
  if (askedOnStart_) {
    // Cleared before the hook, so OnReady follows the start-up question once and not a later Ask.
    askedOnStart_ = false;
    OnReady.Raise();
  }
}

void UiConsentDialog::Describe(TypeBuilder<UiConsentDialog>& t) {
  t.Field("askOnStart", &UiConsentDialog::askOnStart)
      .Property("showing", [](const UiConsentDialog& d) { return d.object().activeSelf(); })
      .Hook("OnAsked", &UiConsentDialog::OnAsked)
      .Hook("OnAnswered", &UiConsentDialog::OnAnswered)
      .Hook("OnReady", &UiConsentDialog::OnReady)
      .Op("Ask", &UiConsentDialog::Ask)
      .Op("Accept", &UiConsentDialog::Accept)
      .Op("Decline", &UiConsentDialog::Decline);
}
