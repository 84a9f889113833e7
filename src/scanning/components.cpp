// Registers the scanning screens' component types.
#include "catalogue/qr_scanner_manager.h"
#include "engine/registry.h"
#include "scanning/custom_input_camera.h"
#include "scanning/image_tracker_manager.h"
#include "scanning/image_tracking_session.h"
#include "scanning/input_code.h"
#include "scanning/qr_code_generator.h"
#include "scanning/qr_code_reader_demo.h"
#include "scanning/reader/qr_code_reader.h"
#include "scanning/tracked_image.h"
#include "scanning/tracked_image_manager.h"
#include "scanning/ui_ar_manager.h"
#include "scanning/ui_box_info.h"
#include "scanning/ui_print_sheets.h"
#include "scanning/ui_qr_manager.h"

// The strings are the keys under which the registry files the types, here the same as the class
// names; renaming one breaks any lookup that uses the old name.
void RegisterScanningComponents() {
  Registry::Add<UiQRManager>("UiQRManager");
  Registry::Add<QRCodeReaderDemo>("QRCodeReaderDemo");
  Registry::Add<InputCode>("InputCode");
  Registry::Add<CustomInputCamera>("CustomInputCamera");
  Registry::Add<QRCodeGenerator>("QRCodeGenerator");
  Registry::Add<ImageTrackingSession>("ImageTrackingSession");
  Registry::Add<TrackedImageManager>("TrackedImageManager");
  Registry::Add<TrackedImage>("TrackedImage");
  Registry::Add<ImageTrackerManager>("ImageTrackerManager");
  Registry::Add<UiARManager>("UiARManager");
  Registry::Add<UiPrintSheets>("UiPrintSheets");
  Registry::Add<UiBoxInfo>("UiBoxInfo");
  // Hands the manager a factory rather than a reader: nothing is built at registration, and each
  // call makes a new QRCodeReader owned by its shared pointers. Being a plain assignment, it
  // replaces any factory set earlier.
  QRScannerManager::makeDefaultReader = [] { return std::make_shared<QRCodeReader>(); };
}
