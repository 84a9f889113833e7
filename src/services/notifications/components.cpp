// Registers the local notifications' component types.
#include "engine/registry.h"
#include "services/notifications/notifications_manager.h"

void RegisterNotificationsComponents() { Registry::Add<NotificationsManager>("NotificationsManager"); }
