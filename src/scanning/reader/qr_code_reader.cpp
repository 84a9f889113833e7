#include "scanning/reader/qr_code_reader.h"

#include <cxxabi.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/main_queue.h"
#include "engine/service.h"
#include "platform/device/device.h"
#include "scanning/reader/qr_parser.h"

namespace {
std::string TypeName(const std::exception& e) {
  int status = 0;
  // The demangled name is allocated with malloc and must be freed here; on failure the raw type
  // name is used.
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(e).name();
  std::free(name);
  return out;
}
}  // namespace

QRCodeReader::QRCodeReader() : QRCodeReader(std::nullopt, nullptr, nullptr) {}

QRCodeReader::QRCodeReader(std::optional<DeviceCameraOptions> settings) : QRCodeReader(settings, nullptr, nullptr) {}

QRCodeReader::QRCodeReader(std::shared_ptr<IResult> parser, std::shared_ptr<IDeviceCam> webcam)
    : QRCodeReader(std::nullopt, std::move(parser), std::move(webcam)) {}

// The other constructors end here: absent settings, decoder or camera are replaced by the
// defaults, the latter two made with the same options.
QRCodeReader::QRCodeReader(std::optional<DeviceCameraOptions> settings, std::shared_ptr<IResult> result,
                           std::shared_ptr<IDeviceCam> webcam)
    : options_(settings.value_or(DeviceCameraOptions::Default())) {
  webcamLastChecksum_ = -1;
  // The permission is asked for without waiting for the answer; until the camera is ready, Update
  // keeps the status at İnitialize.
  if (IDevice& device = Service<IDevice>::Get(); !device.HasCameraPermission()) device.RequestCameraPermission();
  shared_->status = ReadStatus::İnitialize;
  result_ = result ? std::move(result) : std::make_shared<QRParser>(options_);
  camera_ = webcam ? std::move(webcam) : std::make_shared<DeviceCamera>(options_);
}

QRCodeReader::~QRCodeReader() {
  // Every worker is told to stop before any is joined, so they wind down together instead of one
  // after another.
  for (auto& w : CodeScannerThread) w.thread.request_stop();
  shared_->wake.notify_all();
  CodeScannerThread.clear();  // jthread joins
}

void QRCodeReader::SetStatus(ReadStatus status) {
  // Stored before the listeners run, so they already read the new status.
  shared_->status = status;
  if (statusChanged_.HasListeners()) statusChanged_.Invoke(*this);
}

void QRCodeReader::Scan(ScanCallback callback) {
  if (callback_) {
    Log::Warning("Already scan");
    return;
  }
  callback_ = std::move(callback);
  Log::Info("Started scanning QR code");
  // Only frames the camera captures from now on are this scan's: nothing of an earlier scan (its
  // frame, an undelivered result) nor a frame of before, such as the last one of another picture.
  scanStartSerial_ = 0;
  if (ICameraCapture* capture = camera_ ? camera_->Texture() : nullptr)
    scanStartSerial_ = capture->LatestFrame().serial;
  handedSerial_ = scanStartSerial_;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->pixels.reset();
    shared_->width = shared_->height = 0;
    shared_->parserPixelAvailable = false;
    shared_->qrResult.reset();
  }
  SetStatus(ReadStatus::Running);
  if (options_.ScannerBackgroundThread && result_) {
    PruneWorkers();
    Worker w;
    w.done = std::make_shared<std::atomic<bool>>(false);
    int intervalMs = int(std::floor(double(options_.ScannerDecodeInterval) * 1000.0));
    w.thread = std::jthread([shared = shared_, decoder = result_, done = w.done, intervalMs](std::stop_token st) {
      WorkerLoop(st, shared, decoder, intervalMs);
      *done = true;
    });
    CodeScannerThread.push_back(std::move(w));
  }
}

void QRCodeReader::Stop() { StopScan(false); }

void QRCodeReader::StopScan(bool forced) {
  if (!forced && !callback_) {
    Log::Info("No scan running");
    return;
  }
  Log::Info("Stop scanning");
  if (!CodeScannerThread.empty()) {
    // Told, not waited for: the worker notices at its next pass, or at once while it sleeps.
    std::lock_guard lock(shared_->mutex);
    // Requested under the mutex that the worker holds when it checks for a stop and stores its
    // result, so nothing is stored by that worker once this has run. Only the newest worker needs
    // telling, as earlier ones were told when their own scans stopped.
    CodeScannerThread.back().thread.request_stop();
  }
  shared_->wake.notify_all();
  // Cleared before the status change is announced, so a listener may start a new scan from there.
  callback_ = nullptr;
  SetStatus(ReadStatus::Paused);
}

void QRCodeReader::PruneWorkers() {
  // Erasing a worker joins its thread, so only those whose loop has ended are removed and the main
  // loop is not held up by a decode.
  std::erase_if(CodeScannerThread, [](Worker& w) { return w.done->load(); });
}

int QRCodeReader::WorkersAlive() const {
  int n = 0;
  for (auto& w : CodeScannerThread) n += w.done->load() ? 0 : 1;
  return n;
}

// True once the checksum has stayed the same long enough. On a new camera the first call records
// it, the next three raise the count to 3, and the fifth fixes the decode size. Any change of
// size, rotation or device that alters the checksum starts the count again.
bool QRCodeReader::CameraSettled() {
  int32_t checksum = camera_->GetChecksum();
  if (checksum == webcamLastChecksum_) {
    if (webcamFrameDelayed_ > 2) {
      camera_->SetSize();
      webcamFrameDelayed_ = 0;
      return true;
    }
    ++webcamFrameDelayed_;
    return false;
  }
  webcamFrameDelayed_ = 0;
  webcamLastChecksum_ = checksum;
  return false;
}

void QRCodeReader::Update() {
  if (!camera_) return;  // destroyed
  if (!camera_->IsReady()) {
    // Said when the wait begins, not on every frame of it: a machine without a camera waits for good.
    if (!waitingForCamera_) Log::Info("Camera is not ready yet.");
    waitingForCamera_ = true;
    if (shared_->status != ReadStatus::İnitialize) shared_->status = ReadStatus::İnitialize;
    return;
  }
  waitingForCamera_ = false;
  if (shared_->status == ReadStatus::İnitialize && CameraSettled()) {
    Log::Info("Camera is READY!");
    SetStatus(ReadStatus::Paused);
    if (onReady_.HasListeners()) onReady_.Invoke(*this);
  } else if (shared_->status != ReadStatus::İnitialize && NeedsSize() && CameraSettled()) {
    // A scan started before the camera settled, or a camera that changed its frame size: measure
    // the decode size again instead of decoding frames of another size.
    Log::Info("Camera is READY!");
    if (onReady_.HasListeners()) onReady_.Invoke(*this);
  }
  if (shared_->status != ReadStatus::Running) return;

  std::optional<QRResult> delivered;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->qrResult) {
      delivered = std::move(shared_->qrResult);
      shared_->qrResult.reset();
      shared_->parserPixelAvailable = false;
    }
  }
  if (delivered) {
    Log::Info(Log::Escape(delivered->ToString()));  // the payload is anyone's bytes
    // The callback may stop this scan (dropping callback_) or start another one.
    if (auto callback = callback_) callback(delivered->Type(), delivered->Value());
    return;
  }

  if (NeedsSize()) return;
  // The camera's newest frame, when a new one has come and has the decode size; otherwise the one
  // handed over before is decoded again.
  CameraFrame frame;
  if (ICameraCapture* capture = camera_->Texture(); capture && camera_->IsPlaying()) frame = capture->LatestFrame();
  const bool fresh = frame.pixels && frame.serial > scanStartSerial_ && frame.serial != handedSerial_ &&
                     frame.width == camera_->Width() && frame.height == camera_->Height();
  if (fresh) handedSerial_ = frame.serial;
  {
    std::lock_guard lock(shared_->mutex);
    if (fresh) {
      shared_->pixels = std::move(frame.pixels);
      shared_->width = frame.width;
      shared_->height = frame.height;
    }
    // Until this scan has a frame of its own there is nothing to decode.
    shared_->parserPixelAvailable = shared_->pixels != nullptr;
  }

  if (!options_.ScannerBackgroundThread &&
      double(mainThreadLastDecode_) < Engine::CurrentTime().RealTime() - double(options_.ScannerDecodeInterval)) {
    MainThreadDecode();
    mainThreadLastDecode_ = float(Engine::CurrentTime().RealTime());
  }
}

bool QRCodeReader::NeedsSize() {
  if (camera_->Width() == 0) return true;
  ICameraCapture* texture = camera_->Texture();
  // Either side differing is enough, so a capture that goes from 640 x 480 to 480 x 640 is
  // measured again.
  return texture && (texture->CurrentWidth() != camera_->Width() || texture->CurrentHeight() != camera_->Height());
}

void QRCodeReader::MainThreadDecode() {
  if (shared_->status != ReadStatus::Running || !result_) return;
  std::lock_guard lock(shared_->mutex);
  if (!shared_->parserPixelAvailable || !shared_->pixels || camera_->Width() == 0) return;
  Log::Info("Scan..." + std::to_string(camera_->Width()) + " / " + std::to_string(camera_->Height()));
  try {
    shared_->qrResult = result_->Decode(shared_->pixels.get(), shared_->width, shared_->height);
    shared_->parserPixelAvailable = false;
  } catch (const std::exception& e) {
    Log::Error(e.what());
    throw;
  }
}

void QRCodeReader::WorkerLoop(std::stop_token stop, std::shared_ptr<Shared> shared, std::shared_ptr<IResult> decoder,
                              int intervalMs) {
  Log::Info("Scan QR Code thread..");
  const auto interval = std::chrono::milliseconds(intervalMs);
  while (!stop.stop_requested()) {
    // The frame is shared, not copied: the main loop hands over the next one while this one decodes.
    std::shared_ptr<const Pixels> work;
    int width = 0, height = 0;
    {
      std::unique_lock lock(shared->mutex);
      // A result still waiting for the main loop ends this worker. If it was collected during the
      // pause and the scan goes on, the loop continues.
      if (shared->qrResult) return;
      // A width of 0 means no frame has been handed over yet; the local width then stays 0 and
      // leads to the plain pause below.
      if (shared->status == ReadStatus::Running && shared->parserPixelAvailable && shared->width != 0) {
        work = shared->pixels;
        width = shared->width;
        height = shared->height;
      }
    }
    if (width != 0) {
      std::optional<QRResult> found;
      try {
        // Runs without the mutex, so a slow decode does not block Update.
        found = decoder->Decode(work.get(), width, height);
      } catch (const std::exception& e) {
        Log::Error(TypeName(e) + " " + e.what());
        continue;  // the frame flag stays up: try again at once
      }
      std::unique_lock lock(shared->mutex);
      if (stop.stop_requested()) return;  // a stopped scan stores nothing
      if (found) MainQueue::Wake();       // delivered in the main loop's next step
      shared->qrResult = std::move(found);
      shared->parserPixelAvailable = false;
      // The predicate is always false, so the pause ends only by timeout or by a stop request, not
      // by a bare notify. The mutex is released meanwhile, which lets Update collect the result.
      shared->wake.wait_for(lock, stop, interval, [] { return false; });
    } else {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait_for(lock, stop, interval, [] { return false; });
    }
  }
}

void QRCodeReader::Destroy() {
  // Listeners go first, so the change to Paused made by the forced stop reaches nobody.
  statusChanged_.Clear();
  onReady_.Clear();
  StopScan(true);
  callback_ = nullptr;
  // Drops only this reader's reference; a worker in the middle of a decode keeps its own. Threads
  // are joined in the destructor, not here.
  result_.reset();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->pixels.reset();
    shared_->parserPixelAvailable = false;
    shared_->qrResult.reset();
  }
  if (camera_) camera_->Destroy();
  // The null camera is what makes later Update calls return at once.
  camera_.reset();
}
