/*
 * Declares the call that makes the catalogue's component types known to the registry.
 */
#pragma once
void RegisterCatalogueComponents();
