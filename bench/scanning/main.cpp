// The services the scanning benchmarks use: the real barcode decoder, and a device double (the
// reader asks for the camera permission).
#include <benchmark/benchmark.h>

#include "engine/service.h"
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "platform/device/recording_device.h"

int main(int argc, char** argv) {
  ZXingBarcodes barcodes;
  RecordingDevice device;
  ServiceScope<IBarcodes> barcodesScope{&barcodes};
  ServiceScope<IDevice> deviceScope{&device};
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
