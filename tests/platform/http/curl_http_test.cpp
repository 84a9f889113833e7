/*
 * Drives the curl client against local servers and checks what a caller sees: body, error text,
 * kind of failure, progress counts and the files left on disk. Get and Download start a transfer
 * that runs apart from the test's thread, and a request becomes done only while the main queue is
 * drained; a test therefore starts its requests, calls DrainUntil, and then judges them. The queue
 * is shared by the whole process, so the fixture clears it around each test. The last test checks
 * the masking of query values in URLs.
 */
#include "platform/http/curl/curl_http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/main_queue.h"
#include "platform/http/counting_server.h"
#include "platform/http/tls_server.h"
#include "platform/http/url_mask.h"

namespace {
class CurlHttpTest : public testing::Test {
 protected:
  // Work left queued by an earlier test would otherwise run in this one's first drain.
  CurlHttpTest() { MainQueue::Clear(); }
  ~CurlHttpTest() override { MainQueue::Clear(); }
  // Outlives the clients, which are locals of the test bodies and so are destroyed first.
  CountingServer server;
};

TEST_F(CurlHttpTest, DeliversTheBodyOnTheMainLoopOnly) {
  server.Set("/a.mp4", std::string(100000, 'x'));
  CurlHttp http;
  auto req = http.Get(server.Url("/a.mp4?v=1"));
  int calls = 0;
  // Setting the callback after Get has started the transfer is no race: completion is delivered by
  // draining, which happens on this same thread further down.
  req->onDone = [&](HttpRequest& r) {
    ++calls;
    EXPECT_EQ(&r, req.get());
  };
  // Without draining the main queue the request cannot complete, however long the transfer takes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits without draining until the server has counted the request, so that IsDone() being false
  // afterwards does not merely mean that nothing was sent yet. Requests() counts by path without
  // the query; LastTarget() below keeps the query.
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
    // The server's destructor stops it and joins its thread at the end of the block, so the port
    // is closed before the request to it starts.
    CountingServer gone;
    freePort = gone.Port();
  }
  auto refused = http.Get("http://127.0.0.1:" + std::to_string(freePort) + "/x.mp4");
  // Announces 200,000 bytes, sends 100,000 and drops the connection.
  server.Set("/cut.mp4", std::string(200000, 'c'), CountingServer::Mode::CutOff);
  auto cut = http.Get(server.Url("/cut.mp4"));
  ASSERT_TRUE(DrainUntil([&] { return missing->IsDone() && refused->IsDone() && cut->IsDone(); }));
  EXPECT_NE(missing->Error().find("404"), std::string::npos) << missing->Error();
  EXPECT_FALSE(refused->Error().empty());
  EXPECT_FALSE(cut->Error().empty());
  EXPECT_TRUE(missing->Body().empty());
  // The half that did arrive is not handed out: a failed request has an empty body.
  EXPECT_TRUE(cut->Body().empty());
}

TEST_F(CurlHttpTest, FollowsRedirects) {
  server.Set("/real.mp4", "video bytes");
  CurlHttp http;
  // The server sends the target back as a relative address, so the client must resolve it against
  // the server it asked.
  auto req = http.Get(server.Url("/redirect?to=/real.mp4"));
  ASSERT_TRUE(DrainUntil([&] { return req->IsDone(); }));
  EXPECT_EQ(req->Error(), "");
  EXPECT_EQ(req->Body(), "video bytes");
  EXPECT_EQ(server.Requests("/real.mp4"), 1);
}

TEST_F(CurlHttpTest, AStalledServerEndsByTimeOut) {
  // The server sends one byte and then holds the connection for up to 20 seconds. With under 1000
  // bytes a second for 1 second the client must give up by itself; the 15 second limit on draining
  // is shorter than the server's hold, so passing shows that the client ended the transfer.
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
    // The only handle goes out of scope at the end of this block while the transfer is still
    // stalled.
    auto dropped = http.Get(server.Url("/stall.mp4"));
    dropped->onDone = [&](HttpRequest&) { called = true; };
  }
  // A second request gives the client and the queue something to finish: once it is done, the
  // queue has been drained with the dropped request's delivery still absent.
  auto other = http.Get(server.Url("/b.mp4"));
  ASSERT_TRUE(DrainUntil([&] { return other->IsDone(); }));
  EXPECT_FALSE(called);
}

// Downloads into files: the body goes to disk as it arrives and the file appears only when complete.
class CurlDownloadTest : public CurlHttpTest {
 protected:
  CurlDownloadTest() {
    dir = std::filesystem::temp_directory_path() / ("qb_download_" + std::to_string(::getpid()));
    // A run that ended early under the same process id may have left its files here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~CurlDownloadTest() override { std::filesystem::remove_all(dir); }
  // A file that cannot be opened reads as an empty string, so this does not tell missing from
  // empty.
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
  }
  // Every file below dir, by path relative to it. The worker may be removing files meanwhile: a
  // listing it disturbed reads as "changing".
  std::vector<std::string> Files() const {
    // Folders are listed as well, so one left behind shows up too. The error_code overloads keep a
    // folder vanishing under the iterator from throwing.
    std::vector<std::string> out;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      out.push_back(it->path().lexically_relative(dir).string());
    // No expected listing equals this value, so a caller polling for an empty folder just looks
    // again.
    if (ec) return {"changing"};
    // The iterator's order is unspecified; sorting lets callers compare with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::filesystem::path dir;
};

TEST_F(CurlDownloadTest, WritesTheBodyIntoTheFileAndReportsProgress) {
  std::string body(3'000'000, 'v');
  // Marks every 997th byte with a letter that depends on its offset: 'a' at 0, 'j' at 997 (997 %
  // 26 = 9), 's' at 1994. A piece written twice, lost or out of place would then break the
  // comparison, which a body of one repeated letter might hide.
  for (size_t i = 0; i < body.size(); i += 997) body[i] = char('a' + i % 26);
  server.Set("/big.mp4", body);
  CurlHttp http;
  // The "Data" folder does not exist yet; the download has to create it.
  auto file = dir / "Data" / "big.mp4";
  auto req = http.Download(server.Url("/big.mp4"), file.string());
  ASSERT_TRUE(DrainUntil([&] { return req->IsDone(); }));
  EXPECT_EQ(req->Error(), "");
  EXPECT_TRUE(req->Body().empty()) << "the body is on disk, not in memory";
  EXPECT_EQ(req->File(), file.string());
  EXPECT_EQ(Read(file), body);
  EXPECT_EQ(req->BytesReceived(), 3'000'000);
  EXPECT_EQ(req->BytesExpected(), 3'000'000);
  EXPECT_EQ(Files(), (std::vector<std::string>{"Data", "Data/big.mp4"}));
}

TEST_F(CurlDownloadTest, AFailedDownloadLeavesNothingAndKeepsWhatWasThere) {
  server.Set("/cut.mp4", std::string(200000, 'c'), CountingServer::Mode::CutOff);
  CurlHttp http;
  // Both target a folder that does not exist, so the listing at the end holds only if neither
  // download leaves the folder behind.
  auto fresh = http.Download(server.Url("/cut.mp4"), (dir / "New" / "cut.mp4").string());
  auto missing = http.Download(server.Url("/missing.mp4"), (dir / "New" / "missing.mp4").string());
  std::ofstream(dir / "old.mp4") << "the earlier copy";
  // The earlier copy can survive only if the new body is kept apart from it until complete.
  auto over = http.Download(server.Url("/cut.mp4"), (dir / "old.mp4").string());
  ASSERT_TRUE(DrainUntil([&] { return fresh->IsDone() && missing->IsDone() && over->IsDone(); }));
  EXPECT_FALSE(fresh->Error().empty());
  EXPECT_FALSE(missing->Error().empty());
  EXPECT_FALSE(over->Error().empty());
  EXPECT_EQ(Read(dir / "old.mp4"), "the earlier copy");
  EXPECT_EQ(Files(), (std::vector<std::string>{"old.mp4"})) << "no temporary file and no folder of its own";
}

TEST_F(CurlDownloadTest, ACancelledDownloadTakesItsFileAlong) {
  server.Set("/slow.mp4", std::string(1000, 's'), CountingServer::Mode::Stall);
  {
    CurlHttp http;
    auto req = http.Download(server.Url("/slow.mp4"), (dir / "Data" / "slow.mp4").string());
    // The stalling server sends one byte: the temporary file exists from then on.
    ASSERT_TRUE(DrainUntil([&] { return req->BytesReceived() == 1; }));
    // Dropping the last handle cancels the transfer. The client is still alive here, so the
    // cleanup must happen at the cancellation and not only when the client is destroyed.
    req.reset();
    ASSERT_TRUE(DrainUntil([&] { return Files().empty(); }));
  }
  // Looks again after the client is gone: its shutdown must not bring a file back.
  EXPECT_TRUE(Files().empty());
}

TEST_F(CurlDownloadTest, AHugeOrEndlessBodyIsRefusedByItsHeaderOrItsRunningCount) {
  server.Set("/huge.mp4", "", CountingServer::Mode::Huge);
  server.Set("/endless.mp4", "", CountingServer::Mode::Endless);
  server.Set("/fits.mp4", std::string(500'000, 'f'));
  CurlHttpOptions options;
  // Bounds only the first client. The second keeps its defaults and must refuse the 2,147,483,648
  // bytes that the huge route announces.
  options.maxBodyBytes = 1'000'000;
  CurlHttp http(options);
  CurlHttp defaults;
  auto huge = defaults.Download(server.Url("/huge.mp4"), (dir / "huge.mp4").string());
  // A chunked reply announces no length, so only the running count of received bytes can stop this
  // one.
  auto endless = http.Download(server.Url("/endless.mp4"), (dir / "endless.mp4").string());
  auto inMemory = http.Get(server.Url("/endless.mp4"));
  auto fits = http.Download(server.Url("/fits.mp4"), (dir / "fits.mp4").string());
  ASSERT_TRUE(DrainUntil([&] { return huge->IsDone() && endless->IsDone() && inMemory->IsDone() && fits->IsDone(); }));
  // Refused from the announced length, before the body: not one byte kept.
  EXPECT_NE(huge->Error().find("too large"), std::string::npos) << huge->Error();
  EXPECT_EQ(huge->BytesReceived(), 0);
  for (auto* r : {endless.get(), inMemory.get()}) {
    EXPECT_NE(r->Error().find("too large"), std::string::npos) << r->Error();
    // The count stays within the limit: data that would take it past is refused instead of being
    // counted first.
    EXPECT_LE(r->BytesReceived(), 1'000'000);
    EXPECT_TRUE(r->Body().empty());
  }
  EXPECT_EQ(fits->Error(), "");
  EXPECT_EQ(Files(), std::vector<std::string>{"fits.mp4"});
}

// What the caller knows of a body bounds it far below the client's own limit: a body announced or
// growing past its known size, or past the most the caller allows, is stopped as it passes.
TEST_F(CurlDownloadTest, ABodyPastItsKnownSizeOrItsCallersLimitIsStoppedAsItPasses) {
  server.Set("/huge.mp4", "", CountingServer::Mode::Huge);
  server.Set("/endless.mp4", "", CountingServer::Mode::Endless);
  server.Set("/short.mp4", std::string(500, 's'));
  CurlHttp http;
  DownloadOptions known, capped;
  // The exact size expected: a longer body is too large and a shorter one is refused. The other
  // option is only an upper bound for a body of unknown size.
  known.size = 1000;
  capped.maxBytes = 100'000;
  auto announced = http.Download(server.Url("/huge.mp4"), (dir / "a.mp4").string(), known);
  auto growing = http.Download(server.Url("/endless.mp4"), (dir / "b.mp4").string(), known);
  auto unsized = http.Download(server.Url("/endless.mp4"), (dir / "c.mp4").string(), capped);
  // For a body held in memory the limit is passed to Get directly.
  auto inMemory = http.Get(server.Url("/endless.mp4"), 4096);
  auto smaller = http.Download(server.Url("/short.mp4"), (dir / "d.mp4").string(), known);
  ASSERT_TRUE(DrainUntil([&] {
    return announced->IsDone() && growing->IsDone() && unsized->IsDone() && inMemory->IsDone() && smaller->IsDone();
  }));
  EXPECT_EQ(announced->BytesReceived(), 0) << "refused from its header";
  // Pairs each request with the bound that applied to it; the last is the 4096 given to Get.
  for (auto& [r, limit] : {std::pair{announced.get(), 1000LL}, std::pair{growing.get(), 1000LL},
                           std::pair{unsized.get(), 100'000LL}, std::pair{inMemory.get(), 4096LL}}) {
    EXPECT_EQ(r->Failure(), HttpFailure::TooLarge) << r->Url() << ": " << r->Error();
    EXPECT_LE(r->BytesReceived(), limit);
  }
  // All 500 announced bytes arrive, so the transfer itself succeeds; it is the mismatch with the
  // known 1000 that refuses the body.
  EXPECT_EQ(smaller->Failure(), HttpFailure::Refused) << smaller->Error();
  EXPECT_TRUE(Files().empty());
}

// A body that is not the one named by its SHA-256 is asked for whole once more, then refused.
TEST_F(CurlDownloadTest, ABodyWithAnotherSha256IsFetchedOnceMoreThenRefused) {
  server.Set("/v.mp4", std::string(10'000, 'v'));
  CurlHttp http;
  DownloadOptions options;
  // Well formed as a digest, but not that of the body served.
  options.sha256 = std::string(64, 'a');
  options.resume = true;
  auto req = http.Download(server.Url("/v.mp4"), (dir / "v.mp4").string(), options);
  ASSERT_TRUE(DrainUntil([&] { return req->IsDone(); }));
  EXPECT_EQ(req->Failure(), HttpFailure::Refused) << req->Error();
  // One request for the first attempt and one for the repeat, with no third.
  EXPECT_EQ(server.Requests("/v.mp4"), 2);
  // Even with resume on, bytes that failed their digest are not kept for a later download to
  // continue from.
  EXPECT_TRUE(Files().empty());
}

TEST_F(CurlHttpTest, AServerTricklingBelowOneKilobyteASecondFails) {
  // 100 bytes every 200 ms make 500 a second, under the default rate of 1024. The whole body would
  // take 200 seconds, so only the speed rule can end this within the limit.
  server.Set("/trickle.mp4", std::string(100'000, 't'), CountingServer::Mode::Trickle);
  CurlHttpOptions options;
  options.lowSpeedTimeSeconds = 2;  // the default rate, judged over a shorter window
  CurlHttp http(options);
  auto req = http.Get(server.Url("/trickle.mp4"));
  ASSERT_TRUE(DrainUntil([&] { return req->IsDone(); }, std::chrono::seconds(20)));
  EXPECT_NE(req->Error().find("Less than 1024 bytes/sec"), std::string::npos) << req->Error();
  EXPECT_GT(req->BytesReceived(), 0) << "it was sending, only too slowly";
}

TEST_F(CurlHttpTest, ASelfSignedServerIsRefusedUnlessItsCertificateIsTheAuthority) {
  SelfSignedServer tls("video bytes");
  CurlHttp http;
  CurlHttpOptions trusting;
  // Makes the server's own certificate the authority for this client; the other client keeps the
  // default ones.
  trusting.caFile = tls.CertificateFile();
  CurlHttp trustingHttp(trusting);
  auto refused = http.Get(tls.Url("/a.mp4"));
  // This fixture has no folder of its own, so the target sits directly in the temporary folder,
  // with the process id in its name.
  auto refusedDownload = http.Download(
      tls.Url("/a.mp4"),
      (std::filesystem::temp_directory_path() / ("qb_tls_" + std::to_string(::getpid()) + ".mp4")).string());
  ASSERT_TRUE(DrainUntil([&] { return refused->IsDone() && refusedDownload->IsDone(); }));
  EXPECT_NE(refused->Error().find("certificate"), std::string::npos) << refused->Error();
  EXPECT_FALSE(refusedDownload->Error().empty());
  EXPECT_FALSE(std::filesystem::exists(refusedDownload->File()));
  EXPECT_EQ(tls.Requests(), 0) << "nothing got past the handshake";

  // Starts only after the count of zero has been checked, since this request does reach the
  // server.
  auto accepted = trustingHttp.Get(tls.Url("/a.mp4"));
  ASSERT_TRUE(DrainUntil([&] { return accepted->IsDone(); }));
  EXPECT_EQ(accepted->Error(), "");
  EXPECT_EQ(accepted->Body(), "video bytes");
}

// The names of parameters stay readable and their values become "***". A parameter without "=" is
// masked whole, as it may itself be the value: "?secret" becomes "?***". The fragment is dropped,
// and the path keeps its percent-encoding.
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
