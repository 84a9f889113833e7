#include "platform/http/curl/curl_http.h"

#include <gtest/gtest.h>

#include "engine/main_queue.h"
#include "platform/http/counting_server.h"
#include "platform/http/url_mask.h"

namespace {
class CurlHttpTest : public testing::Test {
 protected:
  CurlHttpTest() { MainQueue::Clear(); }
  ~CurlHttpTest() override { MainQueue::Clear(); }
  CountingServer server;
};

TEST_F(CurlHttpTest, DeliversTheBodyOnTheMainLoopOnly) {
  server.Set("/a.mp4", std::string(100000, 'x'));
  CurlHttp http;
  auto req = http.Get(server.Url("/a.mp4?v=1"));
  int calls = 0;
  req->onDone = [&](HttpRequest& r) {
    ++calls;
    EXPECT_EQ(&r, req.get());
  };
  // Without draining the main queue the request cannot complete, however long the transfer takes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server.Requests("/a.mp4") == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(req->IsDone());
  ASSERT_TRUE(DrainUntil([&] { return req->IsDone(); }));
  EXPECT_EQ(req->Error(), "");
  EXPECT_EQ(req->Status(), 200);
  EXPECT_EQ(req->Body(), std::string(100000, 'x'));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server.LastTarget(), "/a.mp4?v=1");
}

TEST_F(CurlHttpTest, ReportsFailuresAsErrorTextWithoutBody) {
  CurlHttp http;
  auto missing = http.Get(server.Url("/missing.mp4"));
  // A port nobody listens on: bind a server, remember its port, and let it go.
  int freePort;
  {
    CountingServer gone;
    freePort = gone.Port();
  }
  auto refused = http.Get("http://127.0.0.1:" + std::to_string(freePort) + "/x.mp4");
  server.Set("/cut.mp4", std::string(200000, 'c'), CountingServer::Mode::CutOff);
  auto cut = http.Get(server.Url("/cut.mp4"));
  ASSERT_TRUE(DrainUntil([&] { return missing->IsDone() && refused->IsDone() && cut->IsDone(); }));
  EXPECT_NE(missing->Error().find("404"), std::string::npos) << missing->Error();
  EXPECT_FALSE(refused->Error().empty());
  EXPECT_FALSE(cut->Error().empty());
  EXPECT_TRUE(missing->Body().empty());
  EXPECT_TRUE(cut->Body().empty());
}

TEST_F(CurlHttpTest, FollowsRedirects) {
  server.Set("/real.mp4", "video bytes");
  CurlHttp http;
  auto req = http.Get(server.Url("/redirect?to=/real.mp4"));
  ASSERT_TRUE(DrainUntil([&] { return req->IsDone(); }));
  EXPECT_EQ(req->Error(), "");
  EXPECT_EQ(req->Body(), "video bytes");
  EXPECT_EQ(server.Requests("/real.mp4"), 1);
}

TEST_F(CurlHttpTest, AStalledServerEndsByTimeOut) {
  server.Set("/stall.mp4", std::string(100000, 's'), CountingServer::Mode::Stall);
  CurlHttpOptions options;
  options.lowSpeedLimitBytes = 1000;
  options.lowSpeedTimeSeconds = 1;
  CurlHttp http(options);
  auto req = http.Get(server.Url("/stall.mp4"));
  ASSERT_TRUE(DrainUntil([&] { return req->IsDone(); }, std::chrono::seconds(15)));
  EXPECT_FALSE(req->Error().empty());
  EXPECT_TRUE(req->Body().empty());
}

TEST_F(CurlHttpTest, DroppingARequestCancelsItsDelivery) {
  server.Set("/stall.mp4", std::string(100000, 's'), CountingServer::Mode::Stall);
  server.Set("/b.mp4", "b");
  CurlHttp http;
  bool called = false;
  {
    auto dropped = http.Get(server.Url("/stall.mp4"));
    dropped->onDone = [&](HttpRequest&) { called = true; };
  }
  auto other = http.Get(server.Url("/b.mp4"));
  ASSERT_TRUE(DrainUntil([&] { return other->IsDone(); }));
  EXPECT_FALSE(called);
}

TEST(UrlMask, MasksEveryQueryValue) {
  struct Case {
    const char* url;
    const char* logged;
  } cases[] = {
      {"http://h/a%2Fb.mp4?v=2", "http://h/a%2Fb.mp4?v=***"},
      {"http://h/a.mp4?v=2&token=abc", "http://h/a.mp4?v=***&token=***"},
      {"http://h/a.mp4?secret", "http://h/a.mp4?***"},
      {"http://h/a.mp4?k=v#frag", "http://h/a.mp4?k=***"},
      {"http://h/a.mp4", "http://h/a.mp4"},
      {"http://h/a.mp4?", "http://h/a.mp4?"},
  };
  for (auto& c : cases) EXPECT_EQ(MaskUrlQuery(c.url), c.logged) << c.url;
}
}  // namespace
