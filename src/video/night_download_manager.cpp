#include "video/night_download_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "catalogue/qr_scanner_manager.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/service.h"
#include "engine/translation.h"
#include "platform/content/store_address.h"
#include "platform/files/files.h"
#include "platform/http/url_mask.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"
#include "video/fetch_into_cache.h"
#include "video/video_cache.h"
#include "video/video_container.h"

namespace {
constexpr int kAttempts = 4;  // a dropped connection is continued this often before the night stops
// The most a video the manifest does not size may hold (a challenge clip is a few MB).
constexpr long long kUnlistedVideoLimit = 128LL << 20;
// Bodies refused for their size before the night stops: the store sends something else than videos.
constexpr int kOversizedLimit = 2;

// Short enough for the panel's two lines.
const char* const kManifestRefused = N_("La lista de vídeos del servidor no es válida: la descarga se ha detenido.");
const char* const kOversized =
    N_("El servidor de vídeos envía archivos demasiado grandes: la descarga se ha detenido.");

// Work for a thread of its own, so that the main loop never waits on it; a night cancelled
// meanwhile leaves the job to end by itself, and its result unread.
template <class T>
struct Job {
  std::atomic<bool> done{false};
  T result{};
};
template <class T>
std::shared_ptr<Job<T>> OffMainLoop(std::function<T()> work) {
  auto job = std::make_shared<Job<T>>();
  std::thread([job, work = std::move(work)] {
    job->result = work();
    job->done = true;
  }).detach();
  return job;
}

struct ParsedManifest {
  std::optional<StoreManifest> manifest;
  std::string why;
};

// Why a stored file is not the video the manifest describes; empty when it is.
std::string StoredFileProblem(const std::string& file, long long bytes, const std::string& sha256) {
  if (std::string refused = Files::Refusal(file, FileUse::Read); !refused.empty()) return refused;
  long long size = Files::Size(file);
  if (bytes >= 0 && size != bytes)
    return "it has " + std::to_string(size) + " bytes, the store's manifest says " + std::to_string(bytes);
  if (std::string problem = VideoFileProblem(file); !problem.empty()) return problem;
  if (sha256.empty()) return {};
  std::string error;
  std::string hash = Files::Sha256(file, StoreManifest::kMaxVideoBytes, &error);
  if (hash.empty()) return error;
  if (hash != sha256) return "its SHA-256 is not the one of the store's manifest";
  return {};
}

struct Box {
  const char* code;
  const char* title;
};
constexpr Box kBoxes[] = {{"situacion", N_("Situación")},
                          {"silaba", N_("Sílaba")},
                          {"categoria", N_("Categoría")},
                          {"unatras", N_("Una tras otra")},
                          {"instruction", N_("Instrucciones")}};

std::string Megabytes(long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", double(bytes) / 1e6);
  std::string s = text;
  for (char& c : s)
    if (c == '.') c = ',';
  return Phrase("%s MB", {s});
}

bool IsHex(const std::string& s) { return s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos; }

// The store's object path of a video address: ".../challenges%2Fa.mp4?v=1" is "challenges/a.mp4".
std::string ObjectPath(const std::string& url) {
  std::string prefix = ContentStoreAddress() + "/";
  if (url.rfind(prefix, 0) != 0) return {};
  std::string name = url.substr(prefix.size());
  name = name.substr(0, name.find('?'));
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size() && IsHex(name.substr(i + 1, 2))) {
      out += static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}
}  // namespace

void NightDownloadManager::OnEnabled() {
  verified_ = VerifiedVideos();
  verified_.Load();
  Refresh();
}

std::vector<NightDownloadManager::Video> NightDownloadManager::Videos() const {
  std::vector<Video> out;
  if (auto* catalogue = QRScannerManager::Instance()) {
    for (const QRCodeData* code : catalogue->codes) {
      std::string url = ResolveVideoUrl(TrimUrl(code->url));
      CacheName name = CacheNameRuleB(url);
      if (name.Ok()) out.push_back({url, CachedVideoPath(name.name), NormalizedTypecode(code->typecode), -1});
    }
  }
  for (const std::string& video : instructionVideos) {
    std::string url = ResolveVideoUrl(TrimUrl(video));
    CacheName name = CacheNameRuleA(url);
    if (name.Ok()) out.push_back({url, CachedVideoPath(name.name), "instruction", -1});
  }
  if (manifest_) {
    for (Video& v : out) {
      if (const StoreManifestEntry* entry = manifest_->Find(ObjectPath(v.url))) {
        v.bytes = entry->bytes;
        v.sha256 = entry->sha256;
      }
    }
  }
  return out;
}

std::optional<VerifiedVideos::Entry> NightDownloadManager::OnDevice(const Video& v) const {
  auto entry = verified_.Find(v.file);
  if (!entry || (v.bytes >= 0 && entry->bytes != v.bytes) || (!v.sha256.empty() && entry->sha256 != v.sha256))
    return std::nullopt;
  return entry;
}

void NightDownloadManager::Refresh() {
  std::vector<Video> videos = Running() ? videos_ : Videos();
  for (size_t b = 0; b < std::size(kBoxes); ++b) {
    int total = 0, here = 0;
    long long bytes = 0;
    for (const Video& v : videos) {
      if (v.box != kBoxes[b].code) continue;
      ++total;
      auto entry = OnDevice(v);
      if (!entry) continue;
      ++here;
      bytes += entry->bytes;
    }
    if (b >= boxLabels.size() || !boxLabels[b]) continue;
    boxLabels[b]->SetText(total > 0 && here == total
                              ? Phrase("%s: Listo sin conexión · %s", {kBoxes[b].title, Megabytes(bytes)})
                              : Phrase("%s: %d de %d vídeos · %s", {kBoxes[b].title, here, total, Megabytes(bytes)}));
  }
  if (!Running()) ShowProgress(videos, -1, 0);
  ShowButtons();
}

void NightDownloadManager::ShowProgress(const std::vector<Video>& videos, int current, long long currentBytes) {
  int here = 0;
  // Every size counted is at most StoreManifest::kMaxVideoBytes, so the sums cannot overflow.
  currentBytes = std::clamp(currentBytes, 0LL, StoreManifest::kMaxVideoBytes);
  long long hereBytes = currentBytes, allBytes = currentBytes;
  bool sized = true;
  for (int i = 0; i < int(videos.size()); ++i) {
    auto entry = i == current ? std::nullopt : OnDevice(videos[i]);
    if (entry) {
      ++here;
      hereBytes += entry->bytes;
      allBytes += entry->bytes;
    } else if (videos[i].bytes >= 0) {
      allBytes += videos[i].bytes - (i == current ? currentBytes : 0);
    } else {
      sized = false;
    }
  }
  int count = int(videos.size());
  double fraction = count == 0 ? 1.0 : double(here) / count;
  if (sized && allBytes > 0) fraction = double(hereBytes) / double(allBytes);
  if (here < count && fraction >= 1.0) fraction = 0.99;
  percent_ = here == count ? 100 : int(fraction * 100);
  if (bar) bar->fillAmount = float(percent_ / 100.0);
  if (progressLabel)
    progressLabel->SetText(sized
                               ? Phrase("%d de %d vídeos · %s de %s · %d %%",
                                        {here, count, Megabytes(hereBytes), Megabytes(allBytes), percent_})
                               : Phrase("%d de %d vídeos · %s · %d %%", {here, count, Megabytes(hereBytes), percent_}));
}

void NightDownloadManager::ShowButtons() {
  if (startButton) startButton->SetActive(!Running());
  if (cancelButton) cancelButton->SetActive(Running());
}

void NightDownloadManager::PrepareNight() {
  if (Running()) return;
  if (messageLabel) messageLabel->SetText("Descargando los vídeos…");
  running_ = StartRoutine(Run());
  ShowButtons();
}

void NightDownloadManager::CancelNight() {
  if (!Running()) return;
  // The transfer is dropped with the routine; its partial file stays for the next run.
  StopRoutine(running_);
  running_ = 0;
  Log::Info("Night download cancelled");
  Refresh();
  if (messageLabel)
    messageLabel->SetText("Descarga cancelada. Lo descargado se conserva: pulsa «Descargar» para seguir.");
}

void NightDownloadManager::Finish(const std::string& message) {
  running_ = 0;
  Refresh();
  if (messageLabel) messageLabel->SetText(message);
  if (percent_ == 100) OnFinished.Raise();
}

Routine NightDownloadManager::Run() {
  verified_ = VerifiedVideos();
  verified_.Load();
  videos_ = Videos();
  // The store's manifest gives every video's size and SHA-256, so the bar can count megabytes and
  // each file is checked; without one it counts files, and a file is whole when it is a whole video.
  auto manifest = Service<IHttp>::Get().Get(ContentStoreUrl("manifest.json"), StoreManifest::kMaxBytes);
  co_await *manifest;
  std::string refusedManifest;
  if (manifest->Failure() == HttpFailure::TooLarge) {
    refusedManifest = manifest->Error();
  } else if (manifest->Error().empty()) {
    // Even within its size limit, a parse takes long enough to be felt in the frame.
    auto parsed = OffMainLoop<ParsedManifest>([text = manifest->TakeBody()] {
      ParsedManifest p;
      p.manifest = ParseStoreManifest(text, &p.why);
      return p;
    });
    // Named first: g++ 12 destroys temporaries inside a co_await expression twice.
    WaitUntil parsedDone{[parsed] { return parsed->done.load(); }};
    co_await parsedDone;
    if (parsed->result.manifest)
      manifest_ = std::move(parsed->result.manifest);
    else
      refusedManifest = parsed->result.why;
  }
  manifest.reset();
  if (!refusedManifest.empty()) {
    Log::Error("Night download: manifest.json refused (" + refusedManifest + ")");
    Finish(kManifestRefused);
    co_return;
  }
  videos_ = Videos();
  int lost = 0, refused = 0, oversized = 0;
  for (int i = 0; i < int(videos_.size()); ++i) {
    const Video v = videos_[i];
    if (OnDevice(v)) continue;
    ShowProgress(videos_, i, 0);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(v.file, ec))) {
      // A copy stored by playing, or before the record was kept: read once, off the main loop.
      auto check = OffMainLoop<std::string>([v] { return StoredFileProblem(v.file, v.bytes, v.sha256); });
      WaitUntil checked{[check] { return check->done.load(); }};
      co_await checked;
      if (check->result.empty()) {
        verified_.Add(v.file, v.sha256);
        verified_.Save();
        Refresh();
        continue;
      }
      Log::Warning("Stored video removed (" + check->result + "): " + v.file);
      std::filesystem::remove_all(v.file, ec);
    }
    CachedVideo video;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      CacheFetch fetch{v.url, v.file, false};
      fetch.resume = true;
      fetch.size = v.bytes;
      fetch.maxBytes = v.bytes >= 0 ? -1 : kUnlistedVideoLimit;
      fetch.sha256 = v.sha256;
      fetch.progress = [this, i](long long received, long long) { ShowProgress(videos_, i, received); };
      ShowProgress(videos_, i, 0);
      video = co_await FetchIntoCache(fetch);
      // Only a lost connection is worth continuing; a server that answered with an error has said.
      if (video.error.empty() || video.failure != HttpFailure::Transfer || video.status >= 400) break;
      Log::Warning("Night download: " + MaskUrlQuery(v.url) + ": " + video.error + ", continuing");
      if (attempt < kAttempts) co_await WaitRealTime{0.5 * attempt};
    }
    if (video.error.empty()) {
      verified_.Add(v.file, v.sha256);
      verified_.Save();
      Refresh();  // the boxes follow file by file
      continue;
    }
    Log::Error("Night download: " + MaskUrlQuery(v.url) + ": " + video.error);
    if (video.failure == HttpFailure::Disk) {
      Finish(
          "No queda sitio en el dispositivo (o la carpeta de datos no se puede escribir). "
          "Los vídeos ya guardados se conservan.");
      co_return;
    }
    if (video.failure == HttpFailure::Certificate) {
      Finish("El servidor de vídeos no tiene un certificado de confianza: la descarga se ha detenido.");
      co_return;
    }
    if (video.failure == HttpFailure::Transfer && video.status < 400) {
      // Every later file would fail the same way: stop, and continue from here when asked.
      Finish(
          "Se ha perdido la conexión con el servidor de vídeos. Lo descargado se conserva: "
          "pulsa «Descargar» para seguir.");
      co_return;
    }
    if (video.failure == HttpFailure::TooLarge && ++oversized >= kOversizedLimit) {
      Finish(kOversized);
      co_return;
    }
    if (video.failure == HttpFailure::Refused || video.failure == HttpFailure::TooLarge)
      ++refused;
    else
      ++lost;
  }
  int failed = lost + refused;
  Log::Info("Night download: " + std::to_string(videos_.size()) + " videos, " + std::to_string(failed) + " failed");
  std::string message;
  if (failed == 0) {
    message = N_("Todo listo: los vídeos se pueden ver sin conexión.");
  } else if (refused == 0) {
    message = Phrase("No se pudieron descargar %d vídeos. Revisa la conexión y pulsa «Descargar» otra vez.", {failed});
  } else if (lost == 0) {
    message = Phrase("No se pudieron descargar %d vídeos: el servidor no ha enviado vídeos válidos.", {failed});
  } else {
    message = Phrase(
        "No se pudieron descargar %d vídeos (%d no eran válidos). Revisa la conexión y pulsa «Descargar» otra vez.",
        {failed, refused});
  }
  Finish(message);
}

void NightDownloadManager::Describe(TypeBuilder<NightDownloadManager>& t) {
  t.Needs<IHttp>();
  t.Field("instructionVideos", &NightDownloadManager::instructionVideos)
      .Field("bar", &NightDownloadManager::bar)
      .Field("progressLabel", &NightDownloadManager::progressLabel)
      .Field("messageLabel", &NightDownloadManager::messageLabel)
      .Field("boxLabels", &NightDownloadManager::boxLabels)
      .Field("startButton", &NightDownloadManager::startButton)
      .Field("cancelButton", &NightDownloadManager::cancelButton)
      .Hook("OnFinished", &NightDownloadManager::OnFinished)
      .Property("percent", &NightDownloadManager::Percent)
      .Property("running", &NightDownloadManager::Running)
      .Op("PrepareNight", &NightDownloadManager::PrepareNight)
      .Op("CancelNight", &NightDownloadManager::CancelNight)
      .Op("Refresh", &NightDownloadManager::Refresh);
}
