/*
 * Declares the one call that registers the profile's component types.
 */
#pragma once
void RegisterProfileComponents();
