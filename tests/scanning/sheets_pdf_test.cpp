// The printable sheets as a PDF, read back as a printer would get them: two A4 pages whose codes
// the real decoder reads off the rasterised page.
#include "scanning/sheets_pdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/assets.h"
#include "engine/service.h"
#include "platform/barcode/zxing/zxing_barcodes.h"
#include "scanning/card_sheet.h"

namespace fs = std::filesystem;

namespace {
// Runs the command through the shell and returns its output with the error text mixed in, so a
// missing tool explains itself in the failed check. The exit status is dropped: callers must check
// the text or the files produced.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The process id in the folder name keeps test runs side by side apart. The barcodes object is
// declared before the scope that points to it, so it outlives that scope.
class SheetsPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::SetRoot(QB_ASSETS_DIR);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder = fs::temp_directory_path() / ("qb_sheets_" + std::to_string(::getpid()));
  ZXingBarcodes barcodes;
  ServiceScope<IBarcodes> barcodeScope{&barcodes};
};

TEST_F(SheetsPdfTest, TwoA4PagesWhoseCodesReadFromThePrintedPage) {
  // The name has spaces, which is why the commands below put the path in single quotes.
  const fs::path pdf = folder / "Quimbaro - cartas y tableros.pdf";
  std::string error;
  ASSERT_TRUE(WriteCardsAndBoardsPdf(pdf, &error)) << error;
  EXPECT_FALSE(fs::exists(fs::path(pdf.string() + ".part")));

  const std::string info = Output("pdfinfo '" + pdf.string() + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Quimbaro · Cartas y tableros"), std::string::npos) << info;

  // The pages as a printer at 150 dpi sees them.
  const fs::path prefix = folder / "page";
  // The output is ignored here: if the tool fails, the page images are missing and the two checks
  // for empty images stop the test.
  Output("pdftoppm -r 150 -gray -png '" + pdf.string() + "' '" + prefix.string() + "'");
  cv::Mat cards = cv::imread(prefix.string() + "-1.png", cv::IMREAD_GRAYSCALE);
  cv::Mat boards = cv::imread(prefix.string() + "-2.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(cards.empty());
  ASSERT_FALSE(boards.empty());
  // 21 / 2.54 * 150 = 1240.2 and 29.7 / 2.54 * 150 = 1753.9; the tolerance of 1 covers either way
  // of rounding.
  EXPECT_NEAR(cards.cols, 1240, 1);  // 21 cm at 150 dpi
  EXPECT_NEAR(cards.rows, 1754, 1);  // 29.7 cm
  ZXingDecoder decoder;
  // Turns sheet pixels into page pixels. With a sheet of 300 dpi, for example, k would be 0.5.
  const double k = 150.0 / kSheetDpi;
  for (const CardPlacement& card : CardSheetLayout()) {
    // The card with 60 sheet pixels around it, hence side + 120. OpenCV throws if the rectangle
    // leaves the page, so cards must keep that distance from the edges.
    cv::Rect around(int((card.x - 60) * k), int((card.y - 60) * k), int((card.side + 120) * k),
                    int((card.side + 120) * k));
    // Copied into a buffer of its own; a plain crop would share the page's rows and their longer
    // step.
    cv::Mat crop = cards(around).clone();
    auto read = decoder.DecodeGrey(crop.data, crop.cols, crop.rows, int(crop.step));
    ASSERT_TRUE(read) << card.code;
    EXPECT_EQ(read->text, card.code);
  }
  // The board pictures fill much of the second page.
  EXPECT_GT(cv::countNonZero(boards < 200), boards.total() / 4);
}

TEST_F(SheetsPdfTest, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
  std::string error;
  const fs::path pdf = folder / "no such folder" / "hoja.pdf";
  // Four pixels of four bytes each, all 255: a valid page, so the path is the only reason to fail.
  SheetImage page{2, 2, std::vector<std::uint8_t>(16, 255)};
  EXPECT_FALSE(WriteSheetsPdf({page}, pdf, "Quimbaro", &error));
  EXPECT_NE(error.find(pdf.string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_FALSE(WriteSheetsPdf({}, folder / "empty.pdf", "Quimbaro", &error)) << "no pages, no document";
  EXPECT_TRUE(fs::is_empty(folder));
}
}  // namespace
