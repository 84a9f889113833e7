/*
 * Declares the function that registers the notifications manager's component type.
 */
#pragma once
void RegisterNotificationsComponents();
