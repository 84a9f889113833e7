// Registers the challenge video components.
#include "engine/registry.h"
#include "video/game_selection_btn.h"
#include "video/media_player.h"
#include "video/new_video_manager.h"
#include "video/night_download_manager.h"
#include "video/ui_video_empty_state.h"
#include "video/video_instruction_btn.h"
#include "video/video_instruction_manager.h"
#include "video/video_player_manager.h"
#include "video/video_transition_manager.h"

// Pairs each component type with a name spelled like its class. The name is plain text and the
// type a template argument, so the compiler does not notice when they drift apart: renaming a
// class leaves its string unchanged, and both have to be kept in step by hand.
void RegisterVideoComponents() {
  Registry::Add<MediaPlayer>("MediaPlayer");
  Registry::Add<NewVideoManager>("NewVideoManager");
  Registry::Add<VideoPlayerManager>("VideoPlayerManager");
  Registry::Add<VideoTransitionManager>("VideoTransitionManager");
  Registry::Add<VideoInstructionBtn>("VideoInstructionBtn");
  Registry::Add<VideoInstructionManager>("VideoInstructionManager");
  Registry::Add<GameSelectionBtn>("GameSelectionBtn");
  Registry::Add<NightDownloadManager>("NightDownloadManager");
  Registry::Add<UiVideoEmptyState>("UiVideoEmptyState");
}
