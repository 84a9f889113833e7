/*
 * Answers from memory and keeps what it was called with in public fields for a test to inspect, so
 * no file, clipboard or screen is involved.
 */
#pragma once
// Test double of the kit: records initialisations and shares.
#include <string>
#include <utility>
#include <vector>

#include "platform/sharing/mobile_services.h"

class RecordingMobileServices : public IMobileServices {
 public:
  int initializations = 0;
  int installationTimeQueries = 0;
  std::vector<std::pair<std::string, std::string>> shares;  // address, subject
  // ShareUrl's result; the share is recorded even when this is false.
  bool copiesToClipboard = true;
  std::vector<std::string> notices;

  bool IsInitialized() const override { return initializations > 0; }
  void Initialize() override { ++initializations; }
  std::int64_t InstallationTime() override {
    ++installationTimeQueries;
    // Fixed, so results that depend on it repeat from run to run.
    return 1700000000;
  }
  bool ShareUrl(const std::string& address, const std::string& subject) override {
    shares.emplace_back(address, subject);
    return copiesToClipboard;
  }
  void ShowNotice(const std::string& text, double) override { notices.push_back(text); }
};
