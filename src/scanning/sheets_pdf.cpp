/*
 * Turns RGBA sheets into a PDF through cairo, one page each. WriteCardsAndBoardsPdf renders the
 * two sheets and passes them to WriteSheetsPdf, which checks each page's buffer, has DrawPage
 * paint it and renames the finished file into place. The first failure ends the writing and
 * becomes the error text.
 */
#include "scanning/sheets_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <system_error>

#include "scanning/board_sheet.h"
#include "scanning/card_sheet.h"

namespace {
// Cairo's own status as text, for the error line.
std::string Why(cairo_status_t status) { return cairo_status_to_string(status); }

// One sheet as a page: its pixels as premultiplied BGRA (cairo's ARGB32 on little-endian; the sheets
// are opaque, so premultiplying changes nothing), scaled from 300 dpi to points.
cairo_status_t DrawPage(cairo_t* cr, const SheetImage& sheet) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet.width, sheet.height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_status_t s = cairo_surface_status(image);
    cairo_surface_destroy(image);
    return s;
  }
  // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards, or it
  // may paint stale content.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < sheet.height; ++y) {
    const unsigned char* from = sheet.rgba.data() + size_t(y) * sheet.width * 4;
    auto* to = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < sheet.width; ++x, from += 4) {
      const uint32_t a = from[3];
      // Opaque red, bytes 255, 0, 0, 255, becomes 0xFFFF0000.
      to[x] = (a << 24) | ((from[0] * a / 255) << 16) | ((from[1] * a / 255) << 8) | (from[2] * a / 255);
    }
  }
  cairo_surface_mark_dirty(image);
  cairo_save(cr);
  // 72 / 300 = 0.24, so 2480 pixels across become 595.2 points, the width of A4.
  const double k = 72.0 / kSheetDpi;
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, image, 0, 0);
  // The codes' modules stay sharp squares in the viewer and the printer.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_show_page(cr);
  cairo_surface_destroy(image);
  // A cairo context keeps its first error, so this one check covers the drawing calls above.
  return cairo_status(cr);
}
}  // namespace

bool WriteSheetsPdf(const std::vector<SheetImage>& pages, const std::filesystem::path& pdf, const std::string& title,
                    std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (pages.empty()) return fail("no pages");
  std::filesystem::path part = pdf;
  // Appended to the whole name, as in sheets.pdf.part; staying in the same directory keeps the
  // rename on one filesystem.
  part += ".part";
  cairo_surface_t* surface = cairo_pdf_surface_create(part.c_str(), kA4WidthPoints, kA4HeightPoints);
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) {
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Quimbaro");
    cairo_t* cr = cairo_create(surface);
    for (const SheetImage& page : pages) {
      // DrawPage reads width * height * 4 bytes unchecked, so a shorter buffer has to be refused
      // here.
      if (page.width <= 0 || page.rgba.size() < size_t(page.width) * page.height * 4) {
        status = CAIRO_STATUS_INVALID_SIZE;
        break;
      }
      if ((status = DrawPage(cr, page)) != CAIRO_STATUS_SUCCESS) break;
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so a write error may show only in the status read
    // after it. An earlier page error is kept.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  std::error_code ec;
  if (status != CAIRO_STATUS_SUCCESS) {
    std::filesystem::remove(part, ec);
    return fail("cannot write " + pdf.string() + ": " + Why(status));
  }
  std::filesystem::rename(part, pdf, ec);
  if (ec) {
    // The message is taken first because remove overwrites ec.
    const std::string why = ec.message();
    std::filesystem::remove(part, ec);
    return fail("cannot write " + pdf.string() + ": " + why);
  }
  return true;
}

bool WriteCardsAndBoardsPdf(const std::filesystem::path& pdf, std::string* error) {
  std::vector<SheetImage> pages(2);
  // Both sheets are rendered before the PDF is begun, so a failed render leaves an existing file
  // as it was.
  if (!RenderCardSheet(&pages[0], error) || !RenderBoardSheet(&pages[1], error)) return false;
  return WriteSheetsPdf(pages, pdf, "Quimbaro · Cartas y tableros", error);
}
