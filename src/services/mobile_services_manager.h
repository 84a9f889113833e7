#pragma once
// Starts the mobile services kit once per run and shares the product page. Kept across scenes.
#include "engine/registry.h"
#include "engine/singleton.h"

class Label;

class MobileServicesManager : public Singleton<MobileServicesManager> {
 public:
  // Shows "Enlace copiado" briefly when the link went to the clipboard; without it the kit's notice does.
  Ref<Label> toast;

  void SharingVideo();

  static void Describe(TypeBuilder<MobileServicesManager>& t);

 protected:
  void OnCreated() override;
  void OnFirstRun() override;

 private:
  Routine ShowToast();
  RoutineHandle toastRoutine_ = 0;
};
