// The barcode service is the real one in every test of this binary; the camera is scripted.
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "platform/camera/scripted_camera.h"
#include "support/provided.h"

ProvidedForAllTests<IBarcodes, ZXingBarcodes> gBarcodes;
ProvidedForAllTests<ICameraService, ScriptedCameraService> gCameras;
