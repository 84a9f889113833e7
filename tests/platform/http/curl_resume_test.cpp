// Downloads that continue where they stopped, and bodies that are never put in place.
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "engine/main_queue.h"
#include "platform/files/files.h"
#include "platform/http/counting_server.h"
#include "platform/http/curl/curl_http.h"
#include "platform/http/range_store.h"

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

// The same size and seed give the same bytes on every run, while another seed gives unrelated
// ones. Bytes from the wrong object or at the wrong offset therefore show up in a plain
// comparison.
std::string RandomBody(size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string body(size, '\0');
  for (char& c : body) c = static_cast<char>(gen());
  return body;
}

// Each test sets up what the store serves and where it cuts, fetches into its own folder, and then
// checks both the files on disk and the Range headers the store recorded.
class CurlResumeTest : public testing::Test {
 protected:
  CurlResumeTest() {
    MainQueue::Clear();
    dir = fs::temp_directory_path() / ("qb_resume_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~CurlResumeTest() override {
    MainQueue::Clear();
    fs::remove_all(dir);
  }
  // Downloads with a fresh client each time, as a restarted app would.
  std::shared_ptr<HttpRequest> Fetch(const std::string& url, const fs::path& file, DownloadOptions options = {}) {
    CurlHttp http;
    auto req = http.Download(url, file.string(), std::move(options));
    EXPECT_TRUE(DrainUntil([&] { return req->IsDone(); }));
    return req;
  }
  static DownloadOptions Resumable() {
    DownloadOptions o;
    o.resume = true;
    return o;
  }
  // Static because every test gets a new fixture object; it numbers the folders so that no two
  // tests in a process share one.
  static inline int counter = 0;
  fs::path dir;
  RangeStore store;
};

TEST_F(CurlResumeTest, ADownloadCutAtHalfResumesWhereItStoppedAndIsByteIdentical) {
  const std::string body = RandomBody(3'000'000, 7);
  store.Set("/v.mp4", body, "\"v1\"");
  // The first answer stops after 1,500,000 of the 3,000,000 bytes; later ones are not cut.
  store.CutOnce("/v.mp4", body.size() / 2);
  const fs::path file = dir / "Data" / "v.mp4";
  auto cut = Fetch(store.Url("/v.mp4"), file, Resumable());
  EXPECT_EQ(cut->Failure(), HttpFailure::Transfer) << cut->Error();
  EXPECT_FALSE(fs::exists(file)) << "a partial body is never the finished file";
  const fs::path partial = file.string() + ".partial";
  ASSERT_TRUE(fs::exists(partial));
  // Measured instead of assumed: the client may have stored less than the server sent before the
  // connection dropped. The expected Range header below is built from this number.
  const auto kept = fs::file_size(partial);
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept, body.size() / 2);
  EXPECT_TRUE(fs::exists(file.string() + ".partial.info"));

  auto resumed = Fetch(store.Url("/v.mp4"), file, Resumable());
  ASSERT_EQ(resumed->Error(), "");
  EXPECT_EQ(Read(file), body);
  // One entry for each request, empty where no Range was sent. With 1,500,000 bytes kept, the
  // second entry would be "bytes=1500000-".
  EXPECT_EQ(store.Ranges(), (std::vector<std::string>{"", "bytes=" + std::to_string(kept) + "-"}));
  // The kept bytes count as received, so progress ends at the full 3,000,000 and not at the size
  // of the rest.
  EXPECT_EQ(resumed->BytesReceived(), static_cast<long long>(body.size()));
  EXPECT_EQ(resumed->BytesExpected(), static_cast<long long>(body.size()));
  // Only what was missing crossed the network the second time.
  EXPECT_LE(store.BytesSent(), body.size() / 2 + body.size());
  // Only the finished file remains; the partial file and its record are both gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Data"), fs::directory_iterator()), 1);
}

TEST_F(CurlResumeTest, AnObjectThatChangedMeanwhileIsFetchedWholeAgain) {
  const std::string before = RandomBody(400'000, 1), after = RandomBody(500'000, 2);
  store.Set("/v.mp4", before, "\"v1\"");
  store.CutOnce("/v.mp4", 100'000);
  const fs::path file = dir / "v.mp4";
  EXPECT_FALSE(Fetch(store.Url("/v.mp4"), file, Resumable())->Error().empty());
  // Same address, but a new body, length and ETag, as when an object is replaced between two runs.
  store.Set("/v.mp4", after, "\"v2\"");
  auto again = Fetch(store.Url("/v.mp4"), file, Resumable());
  ASSERT_EQ(again->Error(), "");
  EXPECT_EQ(Read(file), after) << "no byte of the old object is kept";
  auto ranges = store.Ranges();
  // The cut download made the first request. The second Fetch made the other two: a range for the
  // rest, then the whole body once the object proved to be another.
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_NE(ranges[1], "");
  EXPECT_EQ(ranges[2], "") << "after the mismatch the whole body is asked for";
}

TEST_F(CurlResumeTest, ADifferentAddressForTheSameFileStartsAfresh) {
  const std::string body = RandomBody(300'000, 3);
  store.Set("/a.mp4", body, "\"a\"");
  // Body and ETag equal those of the first address, so the address alone can be what stops the
  // resume.
  store.Set("/b.mp4", body, "\"a\"");
  store.CutOnce("/a.mp4", 50'000);
  const fs::path file = dir / "v.mp4";
  EXPECT_FALSE(Fetch(store.Url("/a.mp4"), file, Resumable())->Error().empty());
  ASSERT_EQ(Fetch(store.Url("/b.mp4"), file, Resumable())->Error(), "");
  EXPECT_EQ(Read(file), body);
  EXPECT_EQ(store.Ranges().back(), "");
}

TEST_F(CurlResumeTest, WithoutResumeACutLeavesNoPartialFile) {
  store.Set("/v.mp4", RandomBody(200'000, 4), "\"v1\"");
  store.CutOnce("/v.mp4", 60'000);
  // Options left at their defaults: resume is off.
  EXPECT_FALSE(Fetch(store.Url("/v.mp4"), dir / "Data" / "v.mp4")->Error().empty());
  // The folder made for the download goes too, not only the partial file.
  EXPECT_FALSE(fs::exists(dir / "Data"));
}

TEST_F(CurlResumeTest, TwoResumableDownloadsOfOneFileDoNotMixTheirBytes) {
  const std::string body = RandomBody(2'000'000, 5);
  store.Set("/v.mp4", body, "\"v1\"");
  const fs::path file = dir / "v.mp4";
  CurlHttp http;
  // Both run at once for the same target and would want the same partial name; each must still
  // succeed, and the result must be one intact body.
  auto a = http.Download(store.Url("/v.mp4"), file.string(), Resumable());
  auto b = http.Download(store.Url("/v.mp4"), file.string(), Resumable());
  ASSERT_TRUE(DrainUntil([&] { return a->IsDone() && b->IsDone(); }));
  EXPECT_EQ(a->Error(), "");
  EXPECT_EQ(b->Error(), "");
  EXPECT_EQ(Read(file), body);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Replies that are not a body to keep, whatever the caller would accept.
TEST_F(CurlResumeTest, EmptyAndNon2xxBodiesAndRefusedOnesAreNeverStored) {
  // The reply is raw text, including forms a well-behaved server would not send, such as 9 bytes
  // where 100 are announced. A body that arrived but is not wanted counts as Refused; a bad status
  // or a short body counts as Transfer.
  struct Case {
    const char* name;
    std::string reply;
    HttpFailure failure;
  } cases[] = {
      {"empty 200", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", HttpFailure::Refused},
      {"no content", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", HttpFailure::Refused},
      {"not 2xx", "HTTP/1.1 304 Not Modified\r\nConnection: close\r\n\r\n", HttpFailure::Transfer},
      {"short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", HttpFailure::Transfer},
      {"refused type", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nnope",
       HttpFailure::Refused},
      {"refused body", "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: 5\r\n\r\nwrong",
       HttpFailure::Refused},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(c.reply);
    DownloadOptions options = Resumable();
    // Returns the reason for refusing, or an empty string to accept. Replies without a
    // Content-Type pass this check.
    options.acceptType = [](const std::string& type) { return type == "text/plain" ? "plain text" : ""; };
    // Gets the path of the received body, not of the target: the target must still hold the
    // earlier copy when a body is refused.
    options.acceptBody = [](const std::string& path) { return Read(path) == "wrong" ? "wrong body" : ""; };
    std::ofstream(dir / "old.mp4") << "the earlier copy";
    auto req = Fetch(server.Url("/v.mp4"), dir / "old.mp4", options);
    EXPECT_EQ(req->Failure(), c.failure) << req->Error();
    EXPECT_FALSE(req->Error().empty());
    EXPECT_EQ(Read(dir / "old.mp4"), "the earlier copy");
    // With resume on, even the short body leaves no partial file here; its reply names no version
    // by which it could be continued.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
}

TEST_F(CurlResumeTest, AFolderThatCannotBeWrittenIsADiskFailure) {
  store.Set("/v.mp4", RandomBody(10'000, 6), "\"v1\"");
  // A plain file takes the name of the folder, so the folder cannot be created.
  std::ofstream(dir / "Data") << "a file where the folder should be";
  // Both ways of storing a body must report the same kind of failure.
  for (bool resume : {false, true}) {
    DownloadOptions options;
    options.resume = resume;
    auto req = Fetch(store.Url("/v.mp4"), dir / "Data" / "v.mp4", options);
    EXPECT_EQ(req->Failure(), HttpFailure::Disk) << req->Error();
  }
  EXPECT_EQ(Read(dir / "Data"), "a file where the folder should be");
}

// Writes each byte as two lower-case digits, high half first: 0xb1 gives hex[11] = 'b', then
// hex[1] = '1'.
std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : digest) out += {hex[c >> 4], hex[c & 15]};
  return out;
}

// The record of a partial file, as a download that was cut writes it.
std::string ResumeInfo(const std::string& url, const std::string& etag, size_t total) {
  // Five lines: a heading, the address, the ETag with its quotes, an empty line, and the size of
  // the whole body, not of the part. The layout has to match what the client reads; otherwise the
  // planted records would be ignored and the tests would no longer reach the resume path.
  return "quimbaro-resume 1\n" + url + "\n" + etag + "\n\n" + std::to_string(total) + "\n";
}

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Whatever stands at the partial names: the download neither blocks nor writes through it, and
// fetches the whole body into a file of its own.
TEST_F(CurlResumeTest, AFolderFifoOrLinkAtThePartialNamesNeitherBlocksNorIsWrittenThrough) {
  // The planted part is a true beginning of the body, so its content gives no reason to reject it;
  // what must be noticed is the kind of file at the name.
  const std::string body = RandomBody(300'000, 8), head = body.substr(0, 100'000);
  store.Set("/v.mp4", body, "\"v1\"");
  const fs::path data = dir / "data", elsewhere = dir / "elsewhere.bin";
  const fs::path file = data / "v.mp4", partial = file.string() + ".partial", info = partial.string() + ".info";
  const std::string url = store.Url("/v.mp4");
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"folder at the info",
       [&] {
         WriteFile(partial, head);
         // The inner folder keeps the outer one from being removed as an empty folder.
         fs::create_directories(info / "inner");
       }},
      {"FIFO at the info",
       [&] {
         WriteFile(partial, head);
         ASSERT_EQ(::mkfifo(info.c_str(), 0644), 0);
       }},
      {"folder at the partial", [&] { fs::create_directories(partial / "inner"); }},
      {"FIFO at the partial",
       [&] {
         ASSERT_EQ(::mkfifo(partial.c_str(), 0644), 0);
         // The record is correct, so the partial file itself has to be what prevents a resume.
         WriteFile(info, ResumeInfo(url, "\"v1\"", body.size()));
       }},
      // Resumed, the rest would be appended to the other file; answered whole, it would be truncated.
      {"hard link at the partial",
       [&] {
         fs::create_hard_link(elsewhere, partial);
         WriteFile(info, ResumeInfo(url, "\"v1\"", body.size()));
       }},
      {"symbolic link at the partial",
       [&] {
         fs::create_symlink(elsewhere, partial);
         WriteFile(info, ResumeInfo(url, "\"v1\"", body.size()));
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the folder takes the links of the previous case with it, but not the file they
    // pointed to.
    fs::remove_all(data);
    fs::create_directories(data);
    // Has to exist before the case is set up, because a hard link needs its target.
    WriteFile(elsewhere, head);
    c.make();
    // The store keeps its list across all cases; the earlier length shows that this case sent a
    // request of its own.
    size_t before = store.Ranges().size();
    // On the heap so that it can be given up: destroying a client whose worker is blocked on a
    // FIFO would hang the whole test program.
    auto http = std::make_unique<CurlHttp>();
    auto req = http->Download(url, file.string(), Resumable());
    if (!DrainUntil([&] { return req->IsDone(); }, std::chrono::seconds(30))) {
      ADD_FAILURE() << "the download is blocked";
      (void)http.release();  // its worker cannot be joined
      (void)new std::shared_ptr<HttpRequest>(req);
      continue;
    }
    EXPECT_EQ(req->Error(), "");
    EXPECT_TRUE(Read(file) == body);
    EXPECT_TRUE(Read(elsewhere) == head) << "nothing is written outside the folder";
    // symlink_status looks at the name itself. A plain exists() would follow a link and could miss
    // one whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(partial)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(info)));
    auto ranges = store.Ranges();
    ASSERT_GT(ranges.size(), before);
    EXPECT_EQ(ranges.back(), "") << "fetched whole";
  }
}

// A cut download of object A, then a store that answers the range for the rest with something else.
TEST_F(CurlResumeTest, ARangeThatMayBeAnotherObjectsBytesIsNeverAppended) {
  // Both objects have 300,000 bytes, so no length check can tell them apart.
  const std::string body = RandomBody(300'000, 9), other = RandomBody(300'000, 10);
  const std::string whole = "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\nETag: \"a\"\r\nConnection: close\r\n\r\n";
  // Content-Length follows from the bytes passed: other.substr(100'000) gives 200,000, matching
  // the range 100000-299999.
  auto partialReply = [&](const std::string& headers, const std::string& bytes) {
    return "HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n" + headers +
           "Connection: close\r\n\r\n" + bytes;
  };
  struct Case {
    const char* name;
    std::string firstEtag;  // what the cut first answer names the object by
    std::string rangeReply;
  } cases[] = {
      {"no validator", "\"a\"", partialReply("Content-Range: bytes 100000-299999/300000\r\n", other.substr(100'000))},
      {"same validator, other bytes", "\"a\"",
       partialReply("ETag: \"a\"\r\nContent-Range: bytes 100000-299999/300000\r\n", other.substr(100'000))},
      {"a range from another offset", "\"a\"",
       partialReply("ETag: \"a\"\r\nContent-Range: bytes 0-299999/300000\r\n", other)},
      {"only a weak validator", "W/\"a\"",
       partialReply("ETag: W/\"a\"\r\nContent-Range: bytes 100000-299999/300000\r\n", other.substr(100'000))},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server([&](int n, const std::string& request) {
      // Swaps the three characters "a", quotes included, for the ETag of the case: the weak one
      // turns the header into ETag: W/"a".
      std::string first = whole;
      first.replace(first.find("\"a\""), 3, c.firstEtag);
      if (n == 0) return first + body.substr(0, 100'000);  // and the connection closes: cut
      // A request with a Range header gets the doubtful reply every time; only one without it gets
      // the true body. The download can therefore succeed only by asking for everything again.
      return request.find("Range:") != std::string::npos ? c.rangeReply : whole + body;
    });
    // The cases share the fixture's folder, so each needs its own name to start without an earlier
    // partial file.
    const fs::path file = dir / (std::string("v") + c.name + ".mp4");
    DownloadOptions options = Resumable();
    // Needed for the case where validator and range both look right: only the digest shows that
    // the appended bytes belong to another object.
    options.sha256 = Sha256Hex(body);
    EXPECT_EQ(Fetch(server.Url("/v.mp4"), file, options)->Failure(), HttpFailure::Transfer);
    auto again = Fetch(server.Url("/v.mp4"), file, options);
    EXPECT_EQ(again->Error(), "");
    EXPECT_TRUE(Read(file) == body) << "no byte of another object is kept";
    // Looks at the last request only, so it holds whether or not a range was tried first.
    EXPECT_EQ(server.Ranges().back(), "") << "the whole body was asked for again";
  }
}

// A partial file whose record is right but whose bytes are not: its refused body is fetched whole
// at once, not reported as a failed download.
TEST_F(CurlResumeTest, AJunkPartialFileWithAGoodRecordIsFetchedWholeInTheSameDownload) {
  const std::string body = RandomBody(300'000, 11);
  store.Set("/v.mp4", body, "\"v1\"");
  const fs::path file = dir / "v.mp4";
  // 100,000 bytes from another seed. The record planted next to them is correct, so the client
  // resumes at 100000 and ends up with a file of the right length and a wrong beginning.
  WriteFile(file.string() + ".partial", RandomBody(100'000, 12));
  WriteFile(file.string() + ".partial.info", ResumeInfo(store.Url("/v.mp4"), "\"v1\"", body.size()));
  DownloadOptions options = Resumable();
  // Stands in for a check of the content: it refuses the joined file and accepts the one fetched
  // whole.
  options.acceptBody = [&](const std::string& path) { return Read(path) == body ? "" : "not the video"; };
  auto req = Fetch(store.Url("/v.mp4"), file, options);
  EXPECT_EQ(req->Error(), "");
  EXPECT_TRUE(Read(file) == body);
  // Both requests belong to the single Fetch above: the resume, then the whole body after the
  // refusal.
  EXPECT_EQ(store.Ranges(), (std::vector<std::string>{"bytes=100000-", ""}));
}

// The end of the name decides: a number may stand before ".partial", but ".partial" followed by
// another extension is an ordinary file.
TEST(FilesNames, PartialFilesAndTheirInfoAreTemporaryNames) {
  EXPECT_TRUE(Files::IsTemporaryName("intro.mp4.partial"));
  EXPECT_TRUE(Files::IsTemporaryName("intro.mp4.partial.info"));
  EXPECT_TRUE(Files::IsTemporaryName("intro.mp4.12-3.partial"));
  EXPECT_FALSE(Files::IsTemporaryName("intro.mp4"));
  EXPECT_FALSE(Files::IsTemporaryName("intro.partial.mp4"));
}
}  // namespace
