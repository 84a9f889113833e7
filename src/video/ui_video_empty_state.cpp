/*
 * Works out on each frame whether the shared video screen has a challenge, and switches the two
 * sets of objects only when that answer changes.
 */
#include "video/ui_video_empty_state.h"

#include "engine/object.h"
#include "video/video_player_manager.h"

void UiVideoEmptyState::Apply(bool always) {
  auto* screen = VideoPlayerManager::Instance();
  // A record with just an id or just a url still counts as a challenge; a missing screen counts as
  // none.
  const bool empty = !screen || (screen->codeQR.id.empty() && screen->codeQR.url.empty());
  // Enabling passes always = true, so the objects are set even when the answer equals the initial
  // empty_.
  if (!always && empty == empty_) return;
  empty_ = empty;
  if (emptyState) emptyState->SetActive(empty);
  for (auto& o : challengeOnly)
    if (o) o->SetActive(!empty);
}

void UiVideoEmptyState::Describe(TypeBuilder<UiVideoEmptyState>& t) {
  t.Field("emptyState", &UiVideoEmptyState::emptyState).Field("challengeOnly", &UiVideoEmptyState::challengeOnly);
}
