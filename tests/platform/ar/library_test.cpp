/*
 * Loads reference image libraries from JSON, first the packaged one and then a series of broken
 * ones written to a temporary folder. Each load reports through its return value, the library it
 * fills and an error text, and the tests check all three. A refused file must leave the caller's
 * library as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ar/image_tracking.h"

namespace fs = std::filesystem;

TEST(ReferenceImageLibrary, ThePackagedLibraryNamesTheFourBoards) {
  ReferenceImageLibrary library;
  std::string error;
  ASSERT_TRUE(LoadReferenceImageLibrary(std::string(QB_ASSETS_DIR) + "/boards/library.json", &library, &error))
      << error;
  ASSERT_EQ(library.images.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(library.images[size_t(i)].name, "QVTABL000" + std::to_string(i + 1));
    EXPECT_TRUE(fs::is_regular_file(library.images[size_t(i)].path)) << library.images[size_t(i)].path;
  }
}

TEST(ReferenceImageLibrary, ABadFileIsRefusedWithItsReasonAndChangesNothing) {
  const fs::path dir = fs::temp_directory_path() / ("qb_library_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A real picture, so the cases that name a.png can fail only on their names and not on a missing
  // file.
  fs::copy_file(std::string(QB_ASSETS_DIR) + "/boards/QVTABL0001.png", dir / "a.png",
                fs::copy_options::overwrite_existing);
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"{\"images\": [", "expected"},
      {"[]", "expected"},
      {"{\"images\": [{\"name\": \"QVTABL0001\"}]}", "\"name\" and a \"file\""},
      {"{\"images\": [{\"name\": \"\", \"file\": \"a.png\"}]}", "empty name"},
      {"{\"images\": [{\"name\": \"A\", \"file\": \"a.png\"}, {\"name\": \"A\", \"file\": \"a.png\"}]}",
       "A is used twice"},
      {"{\"images\": [{\"name\": \"B\", \"file\": \"missing.png\"}]}", "missing.png for B"},
  };
  for (const Case& c : cases) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the load reads it.
    std::ofstream(dir / "library.json") << c.text;
    // Starts with one entry, so a failed load that cleared or added to the library would show.
    ReferenceImageLibrary library{{{"kept", "kept.png"}}};
    std::string error;
    EXPECT_FALSE(LoadReferenceImageLibrary((dir / "library.json").string(), &library, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find("library.json"), std::string::npos) << error;
    ASSERT_EQ(library.images.size(), 1u);
    EXPECT_EQ(library.images[0].name, "kept");
  }
  std::string error;
  ReferenceImageLibrary library;
  EXPECT_FALSE(LoadReferenceImageLibrary((dir / "none.json").string(), &library, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
  fs::remove_all(dir);
}
