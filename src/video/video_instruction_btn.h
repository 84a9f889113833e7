#pragma once
// A button that plays one instruction video on the challenge video screen, as if it were a challenge.
#include <string>

#include "catalogue/qr_code_data.h"
#include "engine/component.h"
#include "engine/registry.h"

class VideoInstructionBtn : public Component {
 public:
  std::string nameInstruction;
  std::string urlInstruction;
  std::string type = "notimers";

  void PlayInstruction();
  // The same record on the instruction video panel instead of the challenge video screen.
  void PlayOnInstructionPanel();

  static void Describe(TypeBuilder<VideoInstructionBtn>& t);

 protected:
  void OnFirstRun() override { type = "notimers"; }

 private:
  QRCodeData Record() const;
};
