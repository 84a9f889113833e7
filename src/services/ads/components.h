/*
 * Declares the function that registers the advertising component types.
 */
#pragma once
void RegisterAdsComponents();
