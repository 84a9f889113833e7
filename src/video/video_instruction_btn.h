#pragma once
// A button that plays one instruction video on the challenge video screen, as if it were a challenge.
#include <string>

#include "engine/component.h"
#include "engine/registry.h"

class VideoInstructionBtn : public Component {
 public:
  std::string nameInstruction;
  std::string urlInstruction;
  std::string type = "notimers";

  void PlayInstruction();

  static void Describe(TypeBuilder<VideoInstructionBtn>& t);

 protected:
  void OnFirstRun() override { type = "notimers"; }
};
