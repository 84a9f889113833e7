/*
 * Passes the quit request to the device service, which Describe declares as needed.
 */
#include "ui/quit.h"

#include "engine/service.h"
#include "platform/device/device.h"

void Quit::QuitApp() { Service<IDevice>::Get().Quit(); }

void Quit::Describe(TypeBuilder<Quit>& t) { t.Needs<IDevice>().Op("QuitApp", &Quit::QuitApp); }
