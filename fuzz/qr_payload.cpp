// A QR payload or a typed code, through the scanner screens to a challenge: only the five box codes
// find anything, what they find is a challenge of their own box, every payload ends in exactly one
// found or missed event, and no log line carries a control character or broken UTF-8.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "catalogue/box_codes.h"
#include "catalogue/qr_scanner_manager.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "platform/camera/scripted_camera.h"
#include "scanning/input_code.h"
#include "scanning/qr_code_reader_demo.h"
#include "scanning/ui_qr_manager.h"
#include "support/runtime.h"
#include "toolkit/label.h"
#include "toolkit/text_input.h"

void RegisterAllComponents();

namespace {
nlohmann::json Prefab(const std::string& name) {
  std::ifstream in(std::string(QB_ASSETS_DIR) + "/prefabs/" + name + ".json");
  return nlohmann::json::parse(in);
}

// True when text is well-formed UTF-8 without control characters.
bool Clean(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return false;
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
  }
  return true;
}

struct World {
  ZXingBarcodes barcodes;
  ScriptedCameraService cameras;
  ServiceScope<IBarcodes> barcodeScope{&barcodes};
  ServiceScope<ICameraService> cameraScope{&cameras};
  TestRuntime rt;
  UiQRManager* scanner = nullptr;
  QRCodeReaderDemo* simple = nullptr;
  TextInput* typed = nullptr;
  int found = 0, missed = 0;
  std::string foundId;
  Subscription foundSub, missedSub;
  LogCapture log;

  World() {
    nlohmann::json scene = {{"objects", {Prefab("scanner_catalogue"), Prefab("scanner_qr"), Prefab("scanner_simple")}}};
    if (rt.engine.Spawn(scene, "fuzz").size() != 3) std::abort();
    rt.Step();
    scanner = rt.engine.FindComponent<UiQRManager>();
    simple = rt.engine.FindComponent<QRCodeReaderDemo>();
    auto* input = rt.engine.FindComponent<InputCode>();
    typed = input ? input->object().GetComponent<TextInput>() : nullptr;
    auto* catalogue = QRScannerManager::Instance();
    if (!scanner || !simple || !typed || !catalogue) std::abort();
    foundSub = catalogue->OnQRFound.Subscribe([this](const QRCodeData& d) {
      ++found;
      foundId = d.Id();
    });
    missedSub = catalogue->OnQRMissed.Subscribe([this] { ++missed; });
  }
};
World* world = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(false);
  Assets::SetRoot(QB_ASSETS_DIR);
  RegisterAllComponents();
  world = new World;  // for the whole run: libFuzzer ends the process without unwinding
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string payload(reinterpret_cast<const char*>(data), size);
  World& w = *world;
  w.found = w.missed = 0;
  w.log.Clear();

  w.scanner->OnFound(std::string("QRCode"), payload);
  const BoxCode* box = FindBoxCode(payload);
  if (w.found + w.missed != 1 || (w.found == 1) != (box != nullptr)) std::abort();
  if (box && w.foundId.rfind(box->prefix, 0) != 0) std::abort();

  // Typed on the simple screen (upper-cased there) and on the scanner's serial boxes.
  w.typed->SetValue(payload);
  if (auto* input = w.typed->object().GetComponent<InputCode>()) input->SubmitQR();
  if (w.scanner->codeparsed) {
    w.scanner->codeparsed->SetText(payload);
    w.scanner->SearchCodeSerial();
  }
  w.rt.Step();

  if (!Clean(Log::Escape(payload))) std::abort();
  for (const auto& line : w.log.Lines())
    if (!Clean(line)) std::abort();
  return 0;
}
