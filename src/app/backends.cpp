/*
 * Builds the services one after another and registers each under its interface for as long as
 * Backends lives. Order matters: the data folder is set before the save store is opened in it, and
 * notifications and ads are built last because they borrow the save store and, for ads, the video
 * players. When a step fails, Make returns null and the half-built object takes down what it had
 * already provided.
 */
#include "app/backends.h"

#include <SDL.h>

#include "app/app_options.h"
#include "app/lazy_backends.h"
#include "app/renderer.h"
#include "app/start_trace.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/service.h"
#include "platform/ads/house/house_ads.h"
#include "platform/audio/mixer/mixer_audio.h"
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "platform/content/httplib/embedded_store.h"
#include "platform/content/store_address.h"
#include "platform/device/desktop/desktop_device.h"
#include "platform/files/files.h"
#include "platform/http/curl/curl_http.h"
#include "platform/notifications/desktop/desktop_notifications.h"
#include "platform/savegame/sqlite/sqlite_save_game_store.h"
#include "platform/sharing/desktop/desktop_mobile_services.h"
#include "platform/sharing/mobile_services.h"

namespace {
constexpr double kSaveNoticeSeconds = 8;

// Ties an implementation to its registration. Members are destroyed in reverse order, so `scope`
// ends while `impl` still exists; swapping the two would leave the service registered for a moment
// after its object was gone.
template <class I, class T>
struct Owned {
  std::unique_ptr<T> impl;
  ServiceScope<I> scope;
  explicit Owned(std::unique_ptr<T> p) : impl(std::move(p)), scope(impl.get()) {}
};
}  // namespace

template <class I, class T>
void Backends::Provide(std::unique_ptr<T> impl) {
  struct H : Holder {
    Owned<I, T> owned;
    explicit H(std::unique_ptr<T> p) : owned(std::move(p)) {}
  };
  owned_.push_back(std::make_unique<H>(std::move(impl)));
}

Backends::~Backends() {
  // Stopped before any service goes, and called even when Make failed early or a remote store was
  // in use. The holders are then popped from the back one by one, because a vector promises no
  // order when it destroys its own elements.
  StopEmbeddedContentStore();
  while (!owned_.empty()) owned_.pop_back();
}

void Backends::PreloadModules() {
  videoModule_.Preload();
  cameraModule_.Preload();
  arModule_.Preload();
}

std::unique_ptr<Backends> Backends::Make(const AppOptions& options, std::string* error) {
  // The constructor is private, out of make_unique's reach.
  std::unique_ptr<Backends> b(new Backends);
  Files::SetDataFolder(options.dataDir.empty() ? Files::DefaultDataFolder() : options.dataDir);

  auto device = std::make_unique<DesktopDevice>();
  // Taken before the move empties `device`; it stays valid because owned_ keeps the object for the
  // life of Backends.
  b->device_ = device.get();
  b->Provide<IDevice>(std::move(device));
  b->Provide<IBarcodes>(std::make_unique<ZXingBarcodes>());
  b->Provide<IAudio>(std::make_unique<MixerAudio>(Assets::Root()));
  StartTrace("audio");

  CameraSource camera;
  if (!ParseCameraSource(options.camera, &camera, error)) return nullptr;
  auto cameras = std::make_unique<LazyCameraService>(b->cameraModule_, camera);
  // A camera file named on the command line is checked now, so a bad one stops the start.
  if (camera.kind != CameraSource::Kind::Device && !cameras->Open(error)) return nullptr;
  b->Provide<ICameraService>(std::move(cameras));
  b->Provide<IImageTracking>(std::make_unique<LazyImageTracking>(b->arModule_));

  auto store = std::make_unique<SqliteSaveGameStore>(SqliteSaveGameStore::FileInFolder(Files::DataFolder()));
  // What could not be stored is stored again from the loop; the player hears of it once.
  store->SetNotice([](const std::string& text) { ShowToast(text, kSaveNoticeSeconds); });
  store->ServeFromMainLoop();
  // Moving the unique_ptr does not move the store itself, so this reference still holds for the
  // notifications and ads made below.
  ISaveGameStore& saves = *store;
  b->Provide<ISaveGameStore>(std::move(store));
  StartTrace("save_game");
  b->Provide<IHttp>(std::make_unique<CurlHttp>());
  StartTrace("http");

  if (!options.shareUrl.empty()) {
    std::string why;
    auto page = ParseProductPageAddress(options.shareUrl, &why);
    if (!page) {
      *error = "--share-url: " + why;
      return nullptr;
    }
    SetProductPageAddress(*page);
  }
  auto mobile = std::make_unique<DesktopMobileServices>();
  mobile->notice = [](const std::string& text, double seconds) { ShowToast(text, seconds); };
  b->Provide<IMobileServices>(std::move(mobile));

  MpvOptions video;
  if (options.headless) video.audioOutput = "null";  // no one listens to a headless run
  auto players = std::make_unique<LazyVideoPlayers>(b->videoModule_, video);
  IVideoPlayers& videos = *players;
  b->Provide<IVideoPlayers>(std::move(players));

  DesktopNotificationOptions reminders;
  reminders.iconFolder = Assets::Root() / "sprites";
  // Without a window (headless) the app counts as in front: nothing else is.
  reminders.isForeground = [] { return SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetKeyboardFocus() != nullptr; };
  StartTrace("video");
  b->Provide<INotifications>(std::make_unique<DesktopNotifications>(saves, reminders));
  StartTrace("notifications");
  HouseAdsOptions ads;
  ads.catalogue = Assets::Root() / "ads/house_ads.json";
  ads.videoFolder = Assets::Root() / "videos";
  ads.store = &saves;
  b->Provide<IAds>(std::make_unique<HouseAds>(videos, std::move(ads)));

  StartTrace("ads");
  if (!options.contentStore.empty()) {
    SetContentStoreAddress(options.contentStore);
  } else {
    // An empty address is the one failure here that does not stop the start: the game runs on
    // without its videos.
    std::string address = StartEmbeddedContentStore((Assets::Root() / "videos").string());
    if (address.empty()) {
      Log::Warning("Content store: the packaged videos cannot be served; videos will not play");
    } else {
      SetContentStoreAddress(address);
    }
  }
  return b;
}
