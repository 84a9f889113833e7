#pragma once
// Between a found challenge and the video screen: hides every type loader, plays the loader of the
// challenge's type with its sounds, and hands the challenge to the video screen.
#include <vector>

#include "catalogue/qr_code_data.h"
#include "engine/callback.h"
#include "engine/component.h"
#include "engine/registry.h"

class VideoTransitionManager : public Component {
 public:
  // One per type, in the order "silaba", "categoria", "situacion", "unatras"; each carries a
  // TweenPlayer (its animation group).
  std::vector<Ref<Object>> loaderType;

  void SetCode(const QRCodeData& code);
  Routine LoadVideo(QRCodeData code);
  void PlaySoundEffect();
  void StopMusic();

  // The loader index of a type code (lower-cased and trimmed), or -1.
  static int LoaderIndex(const std::string& typecode);

  static void Describe(TypeBuilder<VideoTransitionManager>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Subscription found_;
};
