#pragma once
// A button for one box and one kind of game: sets the video screen's layout, draws a random
// challenge of the box and has the screen play it.
#include <optional>
#include <string>

#include "catalogue/qr_code_data.h"
#include "engine/component.h"
#include "engine/registry.h"

class Sprite;
class ClickArea;

class GameSelectionBtn : public Component {
 public:
  Ref<Sprite> t_background;  // carries a ColorTween from a dimmed to the normal colour
  ClickArea* t_collider = nullptr;
  std::string videoType;  // "timers", "notimer", "dame3" or "empujon"

  void SelectRandomQRAndPlay(const std::string& codetype);
  std::optional<QRCodeData> GetRandomCodeFromMain(const std::string& code);
  void SetTypeVideo();
  void VideoIsLoaded();
  void SetInitial();

  static void Describe(TypeBuilder<GameSelectionBtn>& t);

 protected:
  void OnCreated() override;
  void OnFirstRun() override { VideoIsLoaded(); }
  void OnDisabled() override { VideoIsLoaded(); }
};
