#pragma once
// The QR reader: waits for the camera to settle, hands the camera's newest frame (one captured
// since the scan started) to the decode in every step of a running scan and decodes it on a worker
// of its own (one per scan) or on the main loop; results reach the scan's callback only in Update,
// on the main loop. Camera frames never change once delivered, so the hand-over shares them instead
// of copying. Not copyable; destroying it joins its workers.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "scanning/reader/reader.h"

class QRCodeReader : public IReader {
 public:
  QRCodeReader();
  explicit QRCodeReader(std::optional<DeviceCameraOptions> settings);
  QRCodeReader(std::shared_ptr<IResult> parser, std::shared_ptr<IDeviceCam> webcam);
  QRCodeReader(std::optional<DeviceCameraOptions> settings, std::shared_ptr<IResult> result,
               std::shared_ptr<IDeviceCam> webcam);
  ~QRCodeReader() override;
  QRCodeReader(const QRCodeReader&) = delete;
  QRCodeReader& operator=(const QRCodeReader&) = delete;

  Callback<IReader&>& StatusChanged() override { return statusChanged_; }
  Callback<IReader&>& OnReady() override { return onReady_; }
  ReadStatus Status() const override { return shared_->status.load(); }
  IResult* Result() override { return result_.get(); }
  IDeviceCam* Camera() override { return camera_.get(); }
  const DeviceCameraOptions& deviceCamOptions() const override { return options_; }
  void Scan(ScanCallback callback) override;
  void Stop() override;
  void Update() override;
  void Destroy() override;

  // Inspection for tests and benchmarks.
  bool Scanning() const { return static_cast<bool>(callback_); }
  int WorkersAlive() const;
  float mainThreadLastDecode() const { return mainThreadLastDecode_; }
  int32_t webcamFrameDelayed() const { return webcamFrameDelayed_; }

 private:
  // What the main loop and the workers share; workers keep it alive while they run.
  struct Shared {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::shared_ptr<const Pixels> pixels;  // the frame handed to the decode: the camera's own
    int width = 0, height = 0;             // its size, the decode size
    bool parserPixelAvailable = false;     // a frame is waiting to be decoded
    std::optional<QRResult> qrResult;      // the result slot
    std::atomic<ReadStatus> status{ReadStatus::İnitialize};
  };
  struct Worker {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void SetStatus(ReadStatus status);
  bool CameraSettled();
  bool NeedsSize();  // no decode size yet, or the frames changed size since
  void MainThreadDecode();
  void StopScan(bool forced);
  void PruneWorkers();
  static void WorkerLoop(std::stop_token stop, std::shared_ptr<Shared> shared, std::shared_ptr<IResult> decoder,
                         int intervalMs);

  DeviceCameraOptions options_;
  std::shared_ptr<IResult> result_;
  std::shared_ptr<IDeviceCam> camera_;
  Callback<IReader&> statusChanged_;
  Callback<IReader&> onReady_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  uint64_t handedSerial_ = 0;     // the camera frame handed over last
  uint64_t scanStartSerial_ = 0;  // the camera's newest frame when the scan started: not the scan's
  ScanCallback callback_;
  float mainThreadLastDecode_ = 0;
  int32_t webcamFrameDelayed_ = 0;
  int32_t webcamLastChecksum_ = -1;
  bool waitingForCamera_ = false;  // the last step found the camera not ready
  std::vector<Worker> CodeScannerThread;
};
