/*
 * Declares the one function that registers the settings screen's components.
 */
#pragma once
void RegisterSettingsComponents();
