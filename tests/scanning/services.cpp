// The barcode service is the real one in every test of this binary.
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "support/provided.h"

ProvidedForAllTests<IBarcodes, ZXingBarcodes> gBarcodes;
