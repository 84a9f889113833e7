/*
 * Starts the embedded content store on a folder and fetches from it over real HTTP with the curl
 * client, checking what is served, what is refused and what is logged. The fixture puts one clip
 * inside the served folder and one text file beside it, so a name that climbs out would find a
 * real file. The last test does the same with the packaged clips.
 */
#include "platform/content/httplib/embedded_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "platform/http/counting_server.h"
#include "platform/http/curl/curl_http.h"

namespace fs = std::filesystem;

namespace {
class EmbeddedStoreTest : public testing::Test {
 protected:
  EmbeddedStoreTest() {
    MainQueue::Clear();
    root = fs::temp_directory_path() / ("qb_store_" + std::to_string(::getpid()));
    fs::create_directories(root / "videos" / "challenges");
    std::ofstream(root / "videos" / "challenges" / "silaba.mp4", std::ios::binary) << "silaba bytes";
    std::ofstream(root / "secret.txt") << "outside";
    EXPECT_TRUE(store.Start((root / "videos").string()));
  }
  ~EmbeddedStoreTest() override {
    // Stopped before its folder is deleted, so no request is served from a half-removed tree.
    store.Stop();
    fs::remove_all(root);
    MainQueue::Clear();
  }
  std::shared_ptr<HttpRequest> Fetch(const std::string& target) {
    auto req = http.Get(store.Address() + target);
    EXPECT_TRUE(DrainUntil([&] { return req->IsDone(); }));
    return req;
  }
  fs::path root;
  EmbeddedContentStore store;
  CurlHttp http;
};

TEST_F(EmbeddedStoreTest, ServesEncodedSubfoldersAndLogsTheMaskedPath) {
  // Capturing has to begin before the request, or its log line is missed.
  LogCapture log;
  auto req = Fetch("/challenges%2Fsilaba.mp4?v=1&token=abc");
  EXPECT_EQ(req->Error(), "");
  EXPECT_EQ(req->Body(), "silaba bytes");
  EXPECT_TRUE(log.Contains("Store GET /challenges%2Fsilaba.mp4?v=***&token=***"));
  EXPECT_FALSE(log.Contains("abc"));
  EXPECT_EQ(store.RequestCount(), 1);
}

TEST_F(EmbeddedStoreTest, RefusesNamesThatLeaveTheFolder) {
  // %2F and %2E are an encoded slash and dot, so these names climb only once decoded. The rest are
  // an absolute path, a folder, a missing file and an empty path segment.
  for (const char* target : {"/..%2Fsecret.txt", "/%2E%2E%2Fsecret.txt", "/challenges%2F..%2F..%2Fsecret.txt",
                             "/%2Fetc%2Fpasswd", "/challenges", "/missing.mp4", "/challenges%2F%2Fsilaba.mp4"}) {
    auto req = Fetch(target);
    EXPECT_FALSE(req->Error().empty()) << target;
    EXPECT_EQ(req->Body(), "") << target;
  }
}

TEST_F(EmbeddedStoreTest, ResolvesOnlyPlainRelativeNames) {
  std::string folder = (root / "videos").string();
  EXPECT_NE(EmbeddedContentStore::ResolveObject(folder, "/challenges/silaba.mp4"), "");
  EXPECT_EQ(EmbeddedContentStore::ResolveObject(folder, "/challenges/../../secret.txt"), "");
  EXPECT_EQ(EmbeddedContentStore::ResolveObject(folder, "challenges/./silaba.mp4"), "");
  EXPECT_EQ(EmbeddedContentStore::ResolveObject(folder, ""), "");
  fs::create_symlink(root / "secret.txt", root / "videos" / "link.txt");
  // The name itself is plain; it is refused because the link's target lies outside the folder.
  EXPECT_EQ(EmbeddedContentStore::ResolveObject(folder, "link.txt"), "");
}

TEST(EmbeddedStorePackaged, ServesThePackagedChallengeClips) {
  MainQueue::Clear();
  std::string address = StartEmbeddedContentStore(std::string(QB_ASSETS_DIR) + "/videos");
  ASSERT_FALSE(address.empty());
  // Starting again on the same folder gives back the same address.
  EXPECT_EQ(StartEmbeddedContentStore(std::string(QB_ASSETS_DIR) + "/videos"), address);
  CurlHttp http;
  // One challenge of each box; every challenge has its own generated file.
  for (const char* name : {"qvsitu0001", "qvsila0001", "qvcate0001", "qvsuna0001"}) {
    auto req = http.Get(address + "/challenges%2F" + name + ".mp4?v=1");
    ASSERT_TRUE(DrainUntil([&] { return req->IsDone(); }));
    EXPECT_EQ(req->Error(), "") << name;
    // The lower bound catches an empty or stub file, the upper one a clip grown too large.
    EXPECT_GT(req->Body().size(), 1000u) << name;
    EXPECT_LT(req->Body().size(), 1000000u) << name;
  }
  StopEmbeddedContentStore();
}
}  // namespace
