#include "ui/quit.h"

#include "engine/service.h"
#include "platform/device/device.h"

void Quit::QuitApp() { Service<IDevice>::Get().Quit(); }
