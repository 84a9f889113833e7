// The sprite slices table: any text gives borders from 0 to the largest, never anything else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/sprite_slices.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& [name, border] : ParseSpriteSlices(std::string(reinterpret_cast<const char*>(data), size), "fuzz"))
    if (!(border >= 0 && border <= kLargestBorder)) std::abort();
  return 0;
}
