/*
 * Declares the single call that registers the video component types.
 */
#pragma once
void RegisterVideoComponents();
