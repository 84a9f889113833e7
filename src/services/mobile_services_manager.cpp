/*
 * Initializes the mobile services kit if needed and shares the product page through it. When
 * ShareUrl returns true, the player is told that the link was copied, by the toast label or else
 * by the kit's notice.
 */
#include "services/mobile_services_manager.h"

#include "engine/object.h"
#include "engine/service.h"
#include "platform/sharing/mobile_services.h"
#include "toolkit/label.h"

void MobileServicesManager::OnCreated() {
  IMobileServices& kit = Service<IMobileServices>::Get();
  if (!kit.IsInitialized()) kit.Initialize();
  if (toast) toast->object().SetActive(false);
}

void MobileServicesManager::OnFirstRun() {
  object().KeepAcrossScenes();
  Service<IMobileServices>::Get().InstallationTime();
}

void MobileServicesManager::SharingVideo() {
  IMobileServices& kit = Service<IMobileServices>::Get();
  if (!kit.ShareUrl(ProductPageAddress(), "")) return;
  // The desktop has no share sheet: the link went to the clipboard, so say so.
  if (toast) {
    // Stops the earlier toast's pending hide. Otherwise a second share 1.5 into the wait of 2
    // would lose its message after only 0.5.
    if (toastRoutine_) StopRoutine(toastRoutine_);
    toastRoutine_ = StartRoutine(ShowToast());
  } else {
    kit.ShowNotice("Enlace copiado", 2.0);
  }
}

Routine MobileServicesManager::ShowToast() {
  toast->SetText("Enlace copiado");
  toast->object().SetActive(true);
  co_await WaitRealTime{2};
  toast->object().SetActive(false);
}

void MobileServicesManager::Describe(TypeBuilder<MobileServicesManager>& t) {
  t.Needs<IMobileServices>()
      .Field("toast", &MobileServicesManager::toast)
      .Op("SharingVideo", &MobileServicesManager::SharingVideo);
}
