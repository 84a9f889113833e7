#pragma once
// The video screen before any challenge: shows what to do next (scan a box, pick a game) in place of
// the video, and hides what only a challenge has (the progress bar). It follows the screen's current
// challenge, however it came (a scan, the game list, an instruction played on the screen).
#include <vector>

#include "engine/component.h"
#include "engine/registry.h"

class UiVideoEmptyState : public Component {
 public:
  Ref<Object> emptyState;                  // shown while there is no challenge
  std::vector<Ref<Object>> challengeOnly;  // shown once there is one

  static void Describe(TypeBuilder<UiVideoEmptyState>& t);

 protected:
  void OnEnabled() override { Apply(true); }
  void OnFrame() override { Apply(false); }

 private:
  void Apply(bool always);
  bool empty_ = true;
};
