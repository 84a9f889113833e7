/*
 * Packs the button's name and address into a challenge record and hands it to one of two players.
 * PlayInstruction uses the challenge screen and also sets its call type and menu, while
 * PlayOnInstructionPanel passes on the record alone. If the chosen player does not exist, the
 * press has no effect.
 */
#include "video/video_instruction_btn.h"

#include "catalogue/qr_code_data.h"
#include "video/video_cache.h"
#include "video/video_instruction_manager.h"
#include "video/video_player_manager.h"

// The name serves as the id too, and the timer is zero.
QRCodeData VideoInstructionBtn::Record() const {
  QRCodeData record;
  record.id = nameInstruction;
  record.name = nameInstruction;
  record.url = ResolveVideoUrl(urlInstruction);
  record.typecode = "instruction";
  record.timer = 0;
  return record;
}

void VideoInstructionBtn::PlayOnInstructionPanel() {
  if (auto* panel = VideoInstructionManager::Instance()) panel->SetVideoURL(Record());
}

void VideoInstructionBtn::PlayInstruction() {
  auto* screen = VideoPlayerManager::Instance();
  if (!screen) return;
  screen->SetCodeandPlay(Record());
  screen->typevideocall = type;
  screen->SetVideoMenuPlayer();
}

void VideoInstructionBtn::Describe(TypeBuilder<VideoInstructionBtn>& t) {
  t.Field("nameInstruction", &VideoInstructionBtn::nameInstruction)
      .Field("urlInstruction", &VideoInstructionBtn::urlInstruction)
      .Field("type", &VideoInstructionBtn::type)
      .Op("PlayInstruction", &VideoInstructionBtn::PlayInstruction)
      .Op("PlayOnInstructionPanel", &VideoInstructionBtn::PlayOnInstructionPanel);
}
