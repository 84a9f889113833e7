// Registers the catalogue's component types.
#include "catalogue/qr_scanner_manager.h"
#include "engine/registry.h"

void RegisterCatalogueComponents() { Registry::Add<QRScannerManager>("QRScannerManager"); }
