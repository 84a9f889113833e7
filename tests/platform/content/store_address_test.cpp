/*
 * Runs lists of good and bad strings through two checks, one for the store's base address and one
 * for the object name appended to it, then tests how the two are joined. A refused address must
 * also explain itself through the out string, while the name check answers only yes or no. The
 * joining test sets an address that later calls in the process share.
 */
#include "platform/content/store_address.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreAddress, OnlyHttpAndHttpsAddressesWithAHostAndNothingAfterThePath) {
  for (const char* good : {"http://127.0.0.1:8080", "https://videos.example.org/quimbaro/", "http://[::1]:9000/a"}) {
    std::string why;
    EXPECT_TRUE(IsContentStoreAddress(good, &why)) << good << ": " << why;
  }
  for (const std::string& bad : std::vector<std::string>{"",
                                                         "127.0.0.1:8080",
                                                         "ftp://h/x",
                                                         "file:///etc",
                                                         "http://",
                                                         "http:/h",
                                                         "http://h/?token=1",
                                                         "http://h/#part",
                                                         "http://h/a#",
                                                         "http://h/a?",
                                                         "http://ñandú.es/v",
                                                         "http://h/a b",
                                                         "http://h/\r\nx",
                                                         std::string("http://h/a\0/b", 13),
                                                         "http://h/a/../b",
                                                         "http://h/%2e%2E/b",
                                                         "javascript:alert(1)",
                                                         "http://user:secret@h/v",
                                                         "http://h:0/v",
                                                         "http://h:65536/v",
                                                         "http://h:/v",
                                                         "http://h:8o/v",
                                                         "http://[::1/v",
                                                         "http://[A:]/v",
                                                         "http://[::1]x/v",
                                                         "http://h_ost!/v",
                                                         "https:///v",
                                                         "http://" + std::string(300, 'a'),
                                                         "http://h/" + std::string(3000, 'a')}) {
    // Declared inside the loop so that a reason left by one address cannot satisfy the check for
    // the next.
    std::string why;
    // Ports 0 and 65536 sit just outside the range 1 to 65535.
    EXPECT_FALSE(IsContentStoreAddress(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
}

TEST(StoreAddress, ObjectNamesStayInsideTheStore) {
  // Dots matter only as a whole path segment: "a..b.mp4" passes, and so does ".." as a query
  // value.
  for (const char* good : {"challenges%2Fsituacion.mp4?v=1", "intro.mp4", "a/b/c.mp4", "x.mp4?v=1&w=..", "a..b.mp4"})
    EXPECT_TRUE(IsStoreObjectName(good)) << good;
  // Escapes count as what they decode to, so "%2e%2e/x" is refused just like "../x", and "%0D%0A"
  // like a real line break. "bad%zz" and "cut%2" are not complete escapes.
  for (const char* bad :
       {"", "/etc/passwd", "http://elsewhere/x", "../x.mp4", "a/../../x", "..%2F..%2Fx", "%2e%2e/x", "a/%2E/b",
        "a\\..\\b", "x.mp4#frag", "a b.mp4", "a\r\nHost: x", "a%0D%0AHost: x", "a%00.mp4", "bad%zz", "cut%2", "ñ.mp4"})
    EXPECT_FALSE(IsStoreObjectName(bad)) << bad;
}

TEST(StoreAddress, UrlsJoinTheAddressAndTheName) {
  // Both trailing slashes must go, since the join puts in exactly one. The name is appended
  // unchanged, so its %2F is neither decoded nor escaped again.
  SetContentStoreAddress("http://127.0.0.1:9999//");
  EXPECT_EQ(ContentStoreUrl("a%2Fb.mp4?v=1"), "http://127.0.0.1:9999/a%2Fb.mp4?v=1");
  SetContentStoreAddress("http://127.0.0.1:8080");
}

}  // namespace
