/*
 * Declares the call that enters the toolkit's component types in the registry.
 */
#pragma once
void RegisterToolkitComponents();
