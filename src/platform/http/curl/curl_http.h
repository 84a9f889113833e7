#pragma once
// libcurl backend of IHttp: one worker thread drives every transfer through the multi interface.
#include <memory>
#include <string>

#include "platform/http/http.h"

struct CurlHttpOptions {
  long connectTimeoutSeconds = 15;
  // A transfer slower than lowSpeedLimitBytes per second for lowSpeedTimeSeconds is aborted, so a
  // stalled or trickling server cannot hold a routine for hours.
  long lowSpeedLimitBytes = 1024;
  long lowSpeedTimeSeconds = 30;
  long maxRedirects = 8;
  // A body larger than this (a challenge clip is a few MB) is refused as soon as the announced
  // length or the running count says so, before it fills memory or the disk.
  long long maxBodyBytes = 256LL << 20;
  // Certificate authorities for https; empty: the system's bundle.
  std::string caFile{};
};

class CurlHttp : public IHttp {
 public:
  explicit CurlHttp(CurlHttpOptions options = {});
  ~CurlHttp() override;  // aborts running transfers; their requests never complete
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  std::shared_ptr<HttpRequest> Get(const std::string& url, long long maxBytes = -1) override;
  std::shared_ptr<HttpRequest> Download(const std::string& url, const std::string& file,
                                        DownloadOptions options = {}) override;

  struct Core;

 private:
  std::shared_ptr<HttpRequest> Start(const std::string& url, const std::string& file, DownloadOptions options,
                                     long long maxBytes);
  std::shared_ptr<Core> core_;
};
