// The audio map: any text is a map or one error line; crossfades stay within their range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "platform/audio/mixer/audio_map.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto map = AudioMap::Parse(std::string(reinterpret_cast<const char*>(data), size), "/assets", "fuzz");
  if (!map) return 0;
  for (const auto& [name, set] : map->music)
    if (!(set.crossfade >= 0 && set.crossfade <= 60)) std::abort();
  return 0;
}
