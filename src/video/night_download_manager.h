#pragma once
// "Preparar la noche": downloads every challenge and instruction video that is not on the device
// yet, under the names playing them uses (challenges by their last path segment, as the challenge
// screen stores them; instruction videos as the instruction panel does), so the night can go on
// without a network. One file at a time, written as it arrives; a cancelled or cut download keeps
// its partial file and the next run continues it with a range request. A video is on the device
// only once its file was found whole: the size and SHA-256 the store's manifest gives, or without
// them a whole video, kept in the verified-videos record. Each box shows whether all its videos are
// on the device and how much space they take.
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/hook.h"
#include "engine/registry.h"
#include "platform/content/store_manifest.h"
#include "platform/http/http.h"
#include "video/verified_videos.h"

class Label;
class Sprite;

class NightDownloadManager : public Component {
 public:
  std::vector<std::string> instructionVideos;  // object names (or addresses) of the instruction videos
  Ref<Sprite> bar;                             // fill: the share of the night's bytes (or files) on the device
  Ref<Label> progressLabel;                    // files and megabytes
  Ref<Label> messageLabel;                     // how the last run ended
  std::vector<Ref<Label>> boxLabels;           // Situación, Sílaba, Categoría, Una tras otra, Instrucciones
  Ref<Object> startButton;                     // shown while nothing runs
  Ref<Object> cancelButton;                    // shown while the download runs
  Hook<> OnFinished;                           // every video is on the device

  void PrepareNight();  // starts, or continues after a cancel, a restart or a failure
  void CancelNight();
  void Refresh();  // the boxes, bar and labels from what is on the device now
  int Percent() const { return percent_; }
  bool Running() const { return running_ != 0 && IsRoutineRunning(running_); }

  static void Describe(TypeBuilder<NightDownloadManager>& t);

 protected:
  void OnEnabled() override;

 private:
  struct Video {
    std::string url;       // what is downloaded
    std::string file;      // the cached copy
    std::string box;       // type code, or "instruction"
    long long bytes;       // size in the store's manifest, -1 when unknown
    std::string sha256{};  // its SHA-256 there, empty when unknown
  };
  std::vector<Video> Videos() const;
  // The recorded entry of a video whose file is whole and agrees with the manifest.
  std::optional<VerifiedVideos::Entry> OnDevice(const Video& v) const;
  Routine Run();
  void ShowProgress(const std::vector<Video>& videos, int done, long long current);
  void ShowButtons();
  void Finish(const std::string& message);

  RoutineHandle running_ = 0;
  int percent_ = 0;
  std::vector<Video> videos_;
  std::optional<StoreManifest> manifest_;  // the last one the store sent
  VerifiedVideos verified_;
};
