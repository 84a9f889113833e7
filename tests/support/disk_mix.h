#pragma once
// The real audio mix, written to a file by SDL's disk driver (SDL_AUDIODRIVER=disk) for as long as a
// DiskMix lives: 16-bit stereo at 44.1 kHz from the moment the device opens (the mixer backend's
// format). Make the DiskMix before the audio service opens its device; read samples once it closed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Sets an environment variable and puts the old value back when it goes.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class DiskMix {
 public:
  static constexpr std::size_t kBytesPerSecond = 44100 * 2 * 2;

  // `name` keeps the files of tests running side by side apart.
  explicit DiskMix(const std::string& name)
      : file_(std::filesystem::temp_directory_path() / ("qb_mix_" + std::to_string(::getpid()) + "_" + name + ".raw")),
        driver_("SDL_AUDIODRIVER", "disk"),
        out_("SDL_DISKAUDIOFILE", file_.string()) {}
  ~DiskMix() {
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }

  std::size_t Written() const {
    std::error_code ec;
    auto n = std::filesystem::file_size(file_, ec);
    return ec ? 0 : static_cast<std::size_t>(n);
  }
  static std::size_t Bytes(double seconds) { return static_cast<std::size_t>(seconds * kBytesPerSecond); }
  // Waits, with a generous limit, until the mix holds `bytes`; the driver writes in real time.
  bool WaitFor(std::size_t bytes) const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Written() < bytes && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Written() >= bytes;
  }
  // The samples (both channels) between two byte offsets.
  std::vector<int16_t> Samples(std::size_t from, std::size_t to) const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    to = std::min(to, bytes.size());
    std::vector<int16_t> out;
    for (std::size_t i = from & ~std::size_t{1}; i + 1 < to; i += 2) {
      int16_t s;
      std::memcpy(&s, &bytes[i], 2);
      out.push_back(s);
    }
    return out;
  }
  // RMS level and peak, 0 to 1.
  static double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / samples.size()) / 32768.0;
  }
  static double Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak / 32768.0;
  }

 private:
  std::filesystem::path file_;
  EnvVar driver_, out_;
};
