/*
 * Declares the one call that registers the scanning components.
 */
#pragma once
void RegisterScanningComponents();
