/*
 * Declares the one call that registers the play components.
 */
#pragma once
void RegisterPlayComponents();
