#include "platform/audio/mixer/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>

#include "engine/log.h"
#include "platform/audio/mixer/alsa_log.h"

namespace {
int MixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
constexpr int kEffectsGroup = 1;
}  // namespace

MixerAudio::MixerAudio(const std::filesystem::path& assetsDir) {
  if (auto map = AudioMap::Load(assetsDir / "audio.json")) map_ = std::move(*map);

  RouteAlsaMessagesToLog();  // before SDL probes the sound devices
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("Audio: no sound device, playing silently: ") + SDL_GetError());
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  // No format changes allowed: SDL converts, so the mix is always 16-bit stereo (the music gain relies on it).
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    Log::Warning(std::string("Audio: no sound device, playing silently: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(kMusicChannels);
  Mix_GroupChannels(kMusicChannels, kChannels - 1, kEffectsGroup);
  for (int c = 0; c < kMusicChannels; ++c) Mix_Volume(c, MIX_MAX_VOLUME);
  // The effects are short (half a minute together) and must sound the moment they are asked for.
  for (const auto& [name, file] : map_.clips)
    if (queued_.insert(file).second) queue_.push_back(file);
  for (const auto& [name, files] : map_.groups)
    for (const auto& file : files)
      if (queued_.insert(file).second) queue_.push_back(file);
  loader_ = std::thread([this] { LoaderLoop(); });
}

MixerAudio::~MixerAudio() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (loader_.joinable()) loader_.join();
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::Load(const std::filesystem::path& file) {
  std::lock_guard load(loadMutex_);
  {
    // Decoded by the other thread while this one waited.
    std::lock_guard lock(mutex_);
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
  }
  Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
  // SDL keeps its error text per thread: read on the thread that failed.
  if (!chunk) Log::Warning("Audio: cannot load " + file.string() + ": " + Mix_GetError());
  return chunk;
}

Mix_Chunk* MixerAudio::Chunk(const std::filesystem::path& file) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
  }
  // Asked for before the loader came to it: decoded here, after the load under way (a short effect).
  Mix_Chunk* chunk = Load(file);
  std::lock_guard lock(mutex_);
  if (auto it = chunks_.find(file); it != chunks_.end()) {
    if (it->second != chunk) Mix_FreeChunk(chunk);
    return it->second;
  }
  chunks_[file] = chunk;  // a failed file is remembered too, so it warns once
  return chunk;
}

void MixerAudio::LoaderLoop() {
  while (true) {
    std::filesystem::path file;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (closing_) return;
      file = queue_.front();
      queue_.pop_front();
      if (chunks_.count(file)) {
        queued_.erase(file);
        continue;  // the main loop needed it first
      }
    }
    Mix_Chunk* chunk = Load(file);
    std::lock_guard lock(mutex_);
    queued_.erase(file);
    Loaded(file, chunk);
  }
}

void MixerAudio::Loaded(const std::filesystem::path& file, Mix_Chunk* chunk) {
  if (auto it = chunks_.find(file); it != chunks_.end()) {
    if (it->second != chunk) Mix_FreeChunk(chunk);
    return;
  }
  chunks_[file] = chunk;
  if (closing_ || pendingFile_ != file) return;
  pendingFile_.clear();
  auto set = map_.music.find(currentSet_);
  if (chunk && set != map_.music.end()) StartMusic(set->second.crossfade, chunk);
}

void MixerAudio::PlayEffect(const std::filesystem::path& file, float volume) {
  if (!open_) return;
  Mix_Chunk* chunk = Chunk(file);
  if (!chunk) return;
  std::lock_guard lock(mutex_);
  int channel = Mix_GroupAvailable(kEffectsGroup);
  if (channel < 0) {
    // Every channel busy: the oldest clip gives way, as a new cue matters more than a fading one.
    channel = Mix_GroupOldest(kEffectsGroup);
    Mix_HaltChannel(channel);
  }
  clipVolume_[channel] = std::clamp(volume, 0.0f, 1.0f);
  Mix_Volume(channel, MixVolume(clipVolume_[channel] * (effectsMuted_ ? 0.0f : effectsVolume_)));
  Mix_PlayChannel(channel, chunk, 0);
}

void MixerAudio::PlaySound(const std::string& clip, float volume) {
  auto it = map_.clips.find(clip);
  if (it == map_.clips.end()) {
    Log::Warning("Audio: unknown clip " + clip);
    return;
  }
  PlayEffect(it->second, volume);
}

void MixerAudio::PlayRandom(const std::string& group, float volume) {
  auto it = map_.groups.find(group);
  if (it == map_.groups.end() || it->second.empty()) {
    Log::Warning("Audio: unknown sound group " + group);
    return;
  }
  const auto& files = it->second;
  std::size_t pick = std::uniform_int_distribution<std::size_t>(0, files.size() - 1)(rng_);
  // The same crowd clip twice in a row sounds canned: draw again among the others.
  auto last = lastOfGroup_.find(group);
  if (files.size() > 1 && last != lastOfGroup_.end() && pick == last->second)
    pick = (pick + 1 + std::uniform_int_distribution<std::size_t>(0, files.size() - 2)(rng_)) % files.size();
  lastOfGroup_[group] = pick;
  PlayEffect(files[pick], volume);
}

void MixerAudio::MusicGainEffect(int, void* stream, int len, void* self) {
  const float gain = static_cast<MixerAudio*>(self)->musicGain_.load(std::memory_order_relaxed);
  if (gain >= 1.0f) return;
  auto* samples = static_cast<int16_t*>(stream);
  for (int i = 0, n = len / 2; i < n; ++i) samples[i] = static_cast<int16_t>(samples[i] * gain);
}

void MixerAudio::PlayMusic(const std::string& set) {
  auto it = map_.music.find(set);
  if (it == map_.music.end() || it->second.files.empty()) {
    Log::Warning("Audio: unknown music set " + set);
    return;
  }
  if (!open_) {
    currentSet_ = set;
    return;
  }
  std::lock_guard lock(mutex_);
  // Asking again for the set that plays (or is being decoded) keeps it going rather than restarting it.
  if (set == currentSet_ && (!pendingFile_.empty() || (musicChannel_ >= 0 && Mix_Playing(musicChannel_)))) return;
  const auto& files = it->second.files;
  const std::filesystem::path& file = files[std::uniform_int_distribution<std::size_t>(0, files.size() - 1)(rng_)];
  currentSet_ = set;
  pendingFile_.clear();
  if (auto known = chunks_.find(file); known != chunks_.end()) {
    if (known->second) StartMusic(it->second.crossfade, known->second);
    return;
  }
  // A minute of music takes about 100 ms to decode: never on the main loop. It starts once decoded,
  // unless another set or a stop was asked for meanwhile.
  pendingFile_ = file;
  if (queued_.insert(file).second) {
    // Ahead of the effects still to preload: those the main loop needs meanwhile it decodes itself.
    queue_.push_front(file);
    wake_.notify_one();
  }
}

void MixerAudio::StartMusic(float crossfade, Mix_Chunk* chunk) {
  const int fadeMs = static_cast<int>(std::max(0.0f, crossfade) * 1000);
  const bool fromSilence = musicChannel_ < 0 || !Mix_Playing(musicChannel_);
  const int next = musicChannel_ == 0 ? 1 : 0;
  if (!fromSilence) Mix_FadeOutChannel(musicChannel_, fadeMs);
  Mix_HaltChannel(next);  // also drops the channel's effects
  // Mix_Volume is overwritten by a fade, so the music volume is an effect on the channel, registered
  // before playing so that not one block goes out at the wrong level.
  Mix_RegisterEffect(next, &MixerAudio::MusicGainEffect, nullptr, this);
  if (fromSilence)
    Mix_PlayChannel(next, chunk, -1);
  else
    Mix_FadeInChannel(next, chunk, -1, fadeMs);
  musicChannel_ = next;
}

void MixerAudio::Stop() {
  std::lock_guard lock(mutex_);
  currentSet_.clear();
  pendingFile_.clear();
  musicChannel_ = -1;
  if (open_) Mix_HaltChannel(-1);
}

void MixerAudio::StopMusic() {
  std::lock_guard lock(mutex_);
  currentSet_.clear();
  pendingFile_.clear();
  musicChannel_ = -1;
  if (!open_) return;
  for (int c = 0; c < kMusicChannels; ++c) Mix_HaltChannel(c);
}

void MixerAudio::ApplyMusicGain() { musicGain_.store(musicMuted_ ? 0.0f : musicVolume_, std::memory_order_relaxed); }

void MixerAudio::ApplyEffectsVolume() {
  if (!open_) return;
  std::lock_guard lock(mutex_);
  const float scale = effectsMuted_ ? 0.0f : effectsVolume_;
  for (int c = kMusicChannels; c < kChannels; ++c)
    if (Mix_Playing(c)) Mix_Volume(c, MixVolume(clipVolume_[c] * scale));
}

void MixerAudio::SetMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplyMusicGain();
}

void MixerAudio::SetEffectsVolume(float volume) {
  effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplyEffectsVolume();
}

void MixerAudio::SetMusicMute(bool muted) {
  musicMuted_ = muted;
  ApplyMusicGain();
}

void MixerAudio::SetEffectsMute(bool muted) {
  effectsMuted_ = muted;
  ApplyEffectsVolume();
}
