/*
 * Counts the enabled instances, so only the first to start and the last to stop switch the
 * device's sleep setting.
 */
#include "play/screen_awake.h"

#include "engine/service.h"
#include "platform/device/device.h"

void ScreenAwake::OnEnabled() {
  if (running_++ > 0) return;
  if (auto* device = Service<IDevice>::Find()) device->SetNeverSleep(true);
}

void ScreenAwake::OnDisabled() {
  if (--running_ > 0) return;
  if (auto* device = Service<IDevice>::Find()) device->SetNeverSleep(false);
}
