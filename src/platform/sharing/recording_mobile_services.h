#pragma once
// Test double of the kit: records initialisations, shares and the documents it was asked to show.
#include <string>
#include <utility>
#include <vector>

#include "platform/sharing/mobile_services.h"

class RecordingMobileServices : public IMobileServices {
 public:
  int initializations = 0;
  int installationTimeQueries = 0;
  std::vector<std::pair<std::string, std::string>> shares;  // address, subject
  bool copiesToClipboard = true;
  std::vector<std::string> notices;
  std::filesystem::path documents;  // what DocumentsFolder answers
  std::vector<std::filesystem::path> opened;
  bool opens = true;  // whether a viewer "is there"

  bool IsInitialized() const override { return initializations > 0; }
  void Initialize() override { ++initializations; }
  std::int64_t InstallationTime() override {
    ++installationTimeQueries;
    return 1700000000;
  }
  bool ShareUrl(const std::string& address, const std::string& subject) override {
    shares.emplace_back(address, subject);
    return copiesToClipboard;
  }
  void ShowNotice(const std::string& text, double) override { notices.push_back(text); }
  std::filesystem::path DocumentsFolder() override { return documents; }
  bool OpenDocument(const std::filesystem::path& file) override {
    opened.push_back(file);
    return opens;
  }
};
