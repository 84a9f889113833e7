/*
 * Downloads the catalogue's challenge videos and the listed instruction videos into the cache, one
 * after another, and shows how much is already there. PrepareNight starts the Run routine, which
 * takes a snapshot of the list in videos_, adds sizes from the store's manifest and fetches each
 * file that is missing. Run reports through ShowProgress during a transfer and Refresh after each
 * file, and ends in Finish; CancelNight stops it from outside. The running_ handle ties these
 * together: while it is live, Refresh uses the snapshot and leaves the bar to Run, otherwise it
 * rebuilds the list and draws everything.
 */
#include "video/night_download_manager.h"

#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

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

namespace {
constexpr int kAttempts = 4;  // a dropped connection is continued this often before the night stops

// The code is compared with Video::box, and the position in kBoxes is also the index into
// boxLabels, so both must keep the same order.
struct Box {
  const char* code;
  const char* title;
};
constexpr Box kBoxes[] = {{"situacion", N_("Situación")},
                          {"silaba", N_("Sílaba")},
                          {"categoria", N_("Categoría")},
                          {"unatras", N_("Una tras otra")},
                          {"instruction", N_("Instrucciones")}};

// Decimal megabytes with one digit and a decimal comma: 12,345,678 bytes becomes "12,3 MB".
std::string Megabytes(long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", double(bytes) / 1e6);
  std::string s = text;
  for (char& c : s)
    if (c == '.') c = ',';
  return Phrase("%s MB", {s});
}

// True for an empty string too, so the caller must make sure that two characters are there.
bool IsHex(const std::string& s) { return s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos; }

// The store's object path of a video address: ".../challenges%2Fa.mp4?v=1" is "challenges/a.mp4".
std::string ObjectPath(const std::string& url) {
  std::string prefix = ContentStoreAddress() + "/";
  // An address outside the content store has no object path and yields an empty string.
  if (url.rfind(prefix, 0) != 0) return {};
  std::string name = url.substr(prefix.size());
  name = name.substr(0, name.find('?'));
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // Decodes only a complete escape. "%2F" becomes "/", while a cut "%2" at the end or a "%zz" is
    // copied as it stands; the hex check also keeps std::stoi from throwing.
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

void NightDownloadManager::OnEnabled() { Refresh(); }

// Challenge videos are named by rule B and instruction videos by rule A, so the two loops cannot
// share one rule without looking for files under other names. Addresses without a usable name are
// left out of all totals. Duplicates are kept: two codes with the same address count as two
// videos, though the second finds the file already stored.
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
  return out;
}

void NightDownloadManager::Refresh() {
  // During a run the counts must refer to the list being downloaded, even if the catalogue changes
  // meanwhile.
  std::vector<Video> videos = Running() ? videos_ : Videos();
  for (size_t b = 0; b < std::size(kBoxes); ++b) {
    int total = 0, here = 0;
    long long bytes = 0;
    for (const Video& v : videos) {
      if (v.box != kBoxes[b].code) continue;
      ++total;
      long long size = Files::Size(v.file);
      // A negative size means that the file is not there; it counts towards the total only.
      if (size < 0) continue;
      ++here;
      bytes += size;
    }
    // Fewer labels than boxes, or unset ones, are simply skipped.
    if (b >= boxLabels.size() || !boxLabels[b]) continue;
    // A box without videos reads "0 de 0" and not as ready, hence the test for total > 0.
    boxLabels[b]->SetText(total > 0 && here == total
                              ? Phrase("%s: Listo sin conexión · %s", {kBoxes[b].title, Megabytes(bytes)})
                              : Phrase("%s: %d de %d vídeos · %s", {kBoxes[b].title, here, total, Megabytes(bytes)}));
  }
  // A live run draws the bar itself with the bytes of the current transfer; drawing it here with
  // -1 (no current file) would drop those.
  if (!Running()) ShowProgress(videos, -1, 0);
  ShowButtons();
}

// The file at index current is counted by its received bytes and never as present. With one 10 MB
// file stored and 10 MB received of a 30 MB one, hereBytes is 20 MB and allBytes 10 + 10 + (30 -
// 10) = 40 MB, so the bar shows 50 %.
void NightDownloadManager::ShowProgress(const std::vector<Video>& videos, int current, long long currentBytes) {
  int here = 0;
  long long hereBytes = currentBytes, allBytes = currentBytes;
  bool sized = true;
  for (int i = 0; i < int(videos.size()); ++i) {
    long long size = i == current ? -1 : Files::Size(videos[i].file);
    if (size >= 0) {
      ++here;
      hereBytes += size;
      allBytes += size;
    } else if (videos[i].bytes >= 0) {
      allBytes += videos[i].bytes - (i == current ? currentBytes : 0);
    } else {
      // A single missing file of unknown size makes the byte total meaningless, so the bar falls
      // back to counting files.
      sized = false;
    }
  }
  int count = int(videos.size());
  // An empty list counts as complete, which also avoids dividing by zero.
  double fraction = count == 0 ? 1.0 : double(here) / count;
  if (sized && allBytes > 0) fraction = double(hereBytes) / double(allBytes);
  // Keeps the bar at 99 % while a file is missing, for example when all its bytes have arrived but
  // it still counts as the current one. Finish relies on 100 meaning that every file is there.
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
  // A second run would replace videos_ while the first still holds references into it.
  if (Running()) return;
  if (messageLabel) messageLabel->SetText("Descargando los vídeos…");
  running_ = StartRoutine(Run());
  ShowButtons();
}

void NightDownloadManager::CancelNight() {
  if (!Running()) return;
  // The transfer is dropped with the routine; its partial file stays for the next run.
  StopRoutine(running_);
  // Cleared before Refresh, which then takes the idle path: list rebuilt, bar redrawn from the
  // stored files, start button shown.
  running_ = 0;
  Log::Info("Night download cancelled");
  Refresh();
  if (messageLabel)
    messageLabel->SetText("Descarga cancelada. Lo descargado se conserva: pulsa «Descargar» para seguir.");
}

// Called from inside Run, while that routine is still executing, so the handle is cleared by hand
// for Running() to be false. Refresh must come before the test of percent_, since it recomputes
// it.
void NightDownloadManager::Finish(const std::string& message) {
  running_ = 0;
  Refresh();
  if (messageLabel) messageLabel->SetText(message);
  if (percent_ == 100) OnFinished.Raise();
}

Routine NightDownloadManager::Run() {
  videos_ = Videos();
  // The store's manifest gives every video's size, so the bar can count megabytes; without one it
  // counts files.
  auto manifest = Service<IHttp>::Get().Get(ContentStoreUrl("manifest.json"));
  co_await *manifest;
  // The manifest is optional: if the request fails or the body is not the expected JSON, sizes
  // stay at -1 and the download goes on. Parsing with exceptions off returns a discarded value,
  // which is not an object.
  if (manifest->Error().empty()) {
    auto sizes = nlohmann::json::parse(manifest->Body(), nullptr, false);
    if (sizes.is_object() && sizes.contains("videos") && sizes["videos"].is_object()) {
      for (Video& v : videos_) {
        auto it = sizes["videos"].find(ObjectPath(v.url));
        // The type is checked first because get<long long>() throws on a value that is not a
        // number.
        if (it != sizes["videos"].end() && it->is_object() && it->contains("bytes") && (*it)["bytes"].is_number())
          v.bytes = (*it)["bytes"].get<long long>();
      }
    }
  }
  int failed = 0;
  for (int i = 0; i < int(videos_.size()); ++i) {
    // This reference stays in use across the awaits below, so videos_ must not be resized or
    // reassigned during a run.
    const Video& v = videos_[i];
    // Skipping stored files is what lets a new run carry on where the last one ended.
    if (Files::Exists(v.file)) continue;
    CachedVideo video;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      CacheFetch fetch{v.url, v.file};
      fetch.resume = true;
      // The index is captured by value, so each report names the file it belongs to.
      fetch.progress = [this, i](long long received, long long) { ShowProgress(videos_, i, received); };
      ShowProgress(videos_, i, 0);
      video = co_await FetchIntoCache(fetch);
      // Only a lost connection is worth continuing; a server that answered with an error has said.
      if (video.error.empty() || video.failure != HttpFailure::Transfer || video.status >= 400) break;
      Log::Warning("Night download: " + MaskUrlQuery(v.url) + ": " + video.error + ", continuing");
      // Waits 0.5, 1 and 1.5 seconds after the first three attempts, and not at all after the
      // fourth.
      if (attempt < kAttempts) co_await WaitRealTime{0.5 * attempt};
    }
    if (video.error.empty()) {
      Refresh();  // the boxes follow file by file
      continue;
    }
    Log::Error("Night download: " + MaskUrlQuery(v.url) + ": " + video.error);
    // A full or unwritable disk would stop the remaining files as well, so the run ends here.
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
    // Reached for instance after a 404: that file is counted as failed and the loop goes on, since
    // the others may still be available.
    ++failed;
  }
  Log::Info("Night download: " + std::to_string(videos_.size()) + " videos, " + std::to_string(failed) + " failed");
  Finish(failed == 0 ? N_("Todo listo: los vídeos se pueden ver sin conexión.")
                     : Phrase("No se pudieron descargar %d vídeos. Revisa la conexión y pulsa «Descargar» otra vez.",
                              {failed}));
}

void NightDownloadManager::Describe(TypeBuilder<NightDownloadManager>& t) {
  // Run asks this service for the manifest.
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
